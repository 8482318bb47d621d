// One instrument load as seen by the readers: the errors it meets and the sample files
// it has read. Scopes nest: a region extracted or a loop imported during a load joins
// the load's scope; on its own it opens a scope of its own. When the outermost scope
// ends, sample arrays no region holds are freed and one alert shows what went wrong.
#pragma once

#include <memory>
#include <string>

#include "LoadReport.h"
#include "SharedSamples.h"

class Vexo;

namespace vexo
{
class LoadScope
{
public:
    explicit LoadScope(Vexo& engine);
    ~LoadScope();
    LoadScope(const LoadScope&) = delete;
    LoadScope& operator=(const LoadScope&) = delete;

    // The outermost scope of the load in progress.
    LoadReport& report() { return outermost().state->report; }
    SharedSamples& samples() { return outermost().state->samples; }

private:
    struct State
    {
        LoadReport report;
        SharedSamples samples;
    };

    LoadScope& outermost() { return outer != nullptr ? *outer : *this; }

    Vexo& engine;
    LoadScope* outer;
    std::unique_ptr<State> state;   // only in the outermost scope
};

// Shows an alert, or adds it to the load in progress so that it shows when the load
// ends.
void reportError(const std::string& message, const char* informative);
} // namespace vexo
