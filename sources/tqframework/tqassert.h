#pragma once

#include <atomic>
#include <string>
#include <vector>

// Assertions catch wrong use of an interface. A failing site logs where it is and
// why, lets the host dump its log, and asks whether to break into the debugger,
// ignore this site for the rest of the run, or continue.

namespace TQ
{
enum AssertAnswer : int
{
    AssertDebug = 0,
    AssertIgnore = 1,
    AssertContinue = 2,
};

// Logs, calls the host's log dump and shows the assertion box; returns the answer.
int ReportFailedAssertion(const char* file, int line, const char* expression, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
// Acts on the answer for one site: Ignore silences it, Debug breaks into an attached debugger.
void HandleAssertAnswer(int answer, std::atomic<bool>& siteIgnored);
} // namespace TQ

// The assertion box alone: returns 0 Debug, 1 Ignore or 2 Continue. It does not log.
int AssertMessage(const char* file, int line, const char* expression, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
// A box titled "Error".
void ErrorMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));
// A box titled "Notification".
void NotificationMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));
// A box titled "Question" whose two or three buttons carry the options; returns the
// chosen option's index, or -1.
int Ask(const std::vector<std::string>& options, const char* format, ...) __attribute__((format(printf, 2, 3)));

#define ZVASSERT(condition, format, ...)                                                                    \
    do                                                                                                      \
    {                                                                                                       \
        static std::atomic<bool> zvAssertIgnored{false};                                                    \
        if (!zvAssertIgnored.load(std::memory_order_relaxed) && !(condition))                                \
            TQ::HandleAssertAnswer(                                                                         \
                TQ::ReportFailedAssertion(__FILE__, __LINE__, #condition, format __VA_OPT__(, ) __VA_ARGS__), \
                zvAssertIgnored);                                                                           \
    } while (false)
