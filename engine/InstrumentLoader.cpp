// Loading the instrument a patch names.
#include "Vexo.h"

void Vexo::ReadVelmoraFile(char*, char*) {}
