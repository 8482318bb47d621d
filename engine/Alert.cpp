/*
 * Keeps the alert handler in an atomic function pointer, so one thread can replace it while
 * another shows an alert. Null texts become empty strings before any handler sees them.
 */
#include "Alert.h"

#include <atomic>
#include <cstdio>

namespace
{
void writeToStandardError(const char* message, const char* informative)
{
    std::fprintf(stderr, "%s: %s\n", informative != nullptr ? informative : "",
                 message != nullptr ? message : "");
}

std::atomic<AlertHandler> handler{writeToStandardError};
} // namespace

void MessageBox(const char* message, const char* informative)
{
    handler.load()(message != nullptr ? message : "", informative != nullptr ? informative : "");
}

AlertHandler setAlertHandler(AlertHandler next)
{
    return handler.exchange(next != nullptr ? next : writeToStandardError);
}
