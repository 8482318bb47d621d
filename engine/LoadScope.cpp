#include "LoadScope.h"

#include "Alert.h"
#include "Vexo.h"

namespace vexo
{
namespace
{
// Loads run on the message thread; a load on another thread would have its own.
thread_local LoadScope* g_outermost = nullptr;
} // namespace

LoadScope::LoadScope(Vexo& e) : engine(e), outer(g_outermost)
{
    if (outer != nullptr)
        return;
    state = std::make_unique<State>();
    g_outermost = this;
}

LoadScope::~LoadScope()
{
    if (outer != nullptr)
        return;
    g_outermost = nullptr;
    state->samples.releaseUnused(engine.regions, engine.regionCount);
    state->report.show();
}

void reportError(const std::string& message, const char* informative)
{
    if (g_outermost != nullptr)
        g_outermost->report().error(message, informative);
    else
        MessageBox(message.c_str(), informative);
}
} // namespace vexo
