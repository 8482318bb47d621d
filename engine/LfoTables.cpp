// Cooking the three LFOs' wave tables from their shape and skew.
#include "Vexo.h"

void Vexo::CookLfo1() {}
void Vexo::CookLfo2() {}
void Vexo::CookLfo3() {}
