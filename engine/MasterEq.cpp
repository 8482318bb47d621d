// The two-band master EQ of the insert chain.
#include "Vexo.h"

void Vexo::EQ(int, int, float**) {}
