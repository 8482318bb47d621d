// Installing a bank chunk into the bank, with the conversion of older records.
#include "Vexo.h"

int Vexo::Load(const void*, unsigned) { return 0; }
