// An engine with "Init Patch" pushed controller by controller, as a program change
// pushes a patch.
#pragma once

#include <memory>

#include "ControllerCatalogue.h"
#include "Vexo.h"

namespace testengine
{
inline void pushInitPatch(Vexo& engine)
{
    for (int id = 0; id < kPatchControllers; ++id)
        engine.ProcessEvent(id, initpatch.controllers[id]);
}

// Prepared for the rate fs, then "Init Patch" pushed.
inline std::unique_ptr<Vexo> initPatchEngine(double fs)
{
    auto engine = std::make_unique<Vexo>();
    engine->Prepare(fs);
    pushInitPatch(*engine);
    return engine;
}
} // namespace testengine
