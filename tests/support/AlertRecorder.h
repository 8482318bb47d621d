// Records the engine's alerts instead of showing them. While an AlertRecorder lives,
// every MessageBox call is appended to its list; the previous handler comes back when
// it goes out of scope.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "Alert.h"

class AlertRecorder
{
public:
    struct Alert
    {
        std::string message;
        std::string informative;
        bool operator==(const Alert& other) const
        {
            return message == other.message && informative == other.informative;
        }
    };

    AlertRecorder()
    {
        list().clear();
        previous = setAlertHandler(&record);
    }
    ~AlertRecorder() { setAlertHandler(previous); }

    AlertRecorder(const AlertRecorder&) = delete;
    AlertRecorder& operator=(const AlertRecorder&) = delete;

    const std::vector<Alert>& alerts() const { return list(); }
    void clear() { list().clear(); }

private:
    static std::vector<Alert>& list()
    {
        static std::vector<Alert> recorded;
        return recorded;
    }
    static void record(const char* message, const char* informative)
    {
        list().push_back({message, informative});
    }

    AlertHandler previous = nullptr;
};

// Lets gtest print recorded alerts in failure messages.
inline std::ostream& operator<<(std::ostream& out, const AlertRecorder::Alert& alert)
{
    return out << '"' << alert.message << "\" / \"" << alert.informative << '"';
}
