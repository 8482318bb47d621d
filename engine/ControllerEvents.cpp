// Controller events: a controller id and its normalised value become engine state.
#include "Vexo.h"

void Vexo::ProcessEvent(int id, float value)
{
    if (id < 0 || id >= 512)
        return;
    controllers[id] = value;
}

void Vexo::RebuildArpTables() {}
