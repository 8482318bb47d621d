#include "AlertCollector.h"

#include <string>
#include <utility>
#include <vector>

#include "Alert.h"

namespace
{
int depth = 0;
AlertHandler shownBy = nullptr;
std::vector<std::pair<std::string, std::string>> kept;

void keep(const char* message, const char* informative)
{
    kept.emplace_back(message, informative);
}
} // namespace

void beginCollectingAlerts()
{
    if (depth++ == 0)
        shownBy = setAlertHandler(keep);
}

void endCollectingAlerts()
{
    if (depth == 0 || --depth != 0)
        return;
    setAlertHandler(shownBy);
    // Showing one may start another collection (a program change from the alert's loop),
    // which shows its own; this one's list is taken first.
    auto alerts = std::move(kept);
    kept.clear();
    for (const auto& [message, informative] : alerts)
        MessageBox(message.c_str(), informative.c_str());
}
