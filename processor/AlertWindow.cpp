#include "AlertWindow.h"

#include "Alert.h"

void installAlertWindow() {}
