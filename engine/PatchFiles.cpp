// FXP patch and FXB bank files.
#include "Vexo.h"

bool Vexo::LoadSave(char*, int) { return false; }
