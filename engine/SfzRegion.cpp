// Turning the text of one SFZ region into a region record.
#include "Vexo.h"

void Vexo::ExtractRegion(char*, int) {}
