// Rendering the active voices for one slice.
#include "Vexo.h"

void Vexo::RenderSlice(int, float**, float**, int, int) {}
