// The errors one instrument load meets, gathered so that the load ends with a single
// alert instead of one modal alert per missing sample.
#pragma once

#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

namespace vexo
{
class LoadReport
{
public:
    // Files named by the first few missing paths; the rest are only counted.
    static constexpr std::size_t kNamedFiles = 3;

    // A file that could not be opened. A path met again is counted once.
    void missingFile(const std::string& path);

    // Any other error, with its informative line ("Error", "REX Error").
    void error(const std::string& message, const char* informative);

    bool empty() const { return missing.empty() && errors.empty(); }

    // The one alert for everything gathered: its message and informative line. A single
    // missing file reads "File not found (path)".
    std::pair<std::string, std::string> alertText() const;

    // Shows the alert when anything was gathered, and forgets it.
    void show();

private:
    std::vector<std::string> missing;
    std::unordered_set<std::string> missingSeen;
    std::vector<std::pair<std::string, std::string>> errors;
    std::string firstInformative;
};
} // namespace vexo
