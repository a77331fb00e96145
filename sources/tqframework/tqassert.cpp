#include "tqframework/tqassert.h"

#include "platform/debugger/Debugger.h"
#include "platform/messagebox/MessageBoxProvider.h"
#include "tqframework/logging/Logging.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

using TQ::Platform::MessageBoxButtons;
using TQ::Platform::MessageBoxIcon;
using TQ::Platform::MessageBoxRequest;
using TQ::Platform::MessageBoxResult;

namespace
{
constexpr size_t kMaxMessageBytes = 2048;

std::string FormatMessage(const char* format, va_list args)
{
    char buffer[kMaxMessageBytes];
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    return std::string(buffer) + "\n";
}

// The labels that the last labelled box carried ("Button1", "Button2", "Button3"
// until the first one is shown).
struct ButtonLabels
{
    std::mutex mutex;
    std::vector<std::string> labels{"Button1", "Button2", "Button3"};
};

ButtonLabels& Labels()
{
    static ButtonLabels* s_labels = new ButtonLabels();
    return *s_labels;
}

size_t ButtonCount(MessageBoxButtons buttons)
{
    switch (buttons)
    {
    case MessageBoxButtons::YesNo: return 2;
    case MessageBoxButtons::YesNoCancel: return 3;
    default: return 0;
    }
}

// Shows a box whose Yes, No and Cancel buttons carry the given labels; a button the
// box lacks takes no label.
MessageBoxResult MessageBoxWithLabels(const std::string& text, const std::string& caption, MessageBoxButtons buttons,
                                      MessageBoxIcon icon, const std::vector<std::string>& labels)
{
    MessageBoxRequest request{text, caption, buttons, icon, {}, {}};
    {
        std::lock_guard<std::mutex> lock(Labels().mutex);
        for (size_t i = 0; i < labels.size() && i < Labels().labels.size(); ++i)
            Labels().labels[i] = labels[i];
        const size_t count = ButtonCount(buttons);
        request.labels.assign(Labels().labels.begin(), Labels().labels.begin() + count);
    }
    return TQ::Platform::ShowMessageBox(request);
}

// The console copy of a box's text. While a log sink is set the text goes there
// instead (the box logs it when no provider shows it), so nothing stray reaches
// the standard output.
void PrintBox(const char* caption, const std::string& text)
{
    if (LoggingFunc.load() != nullptr)
        return;
    std::printf("%s\n%s\n", caption, text.c_str());
    std::fflush(stdout);
}

void ShowPlainBox(const char* title, const char* format, va_list args)
{
    const std::string text = FormatMessage(format, args);
    PrintBox(title, text);
    TQ::Platform::ShowMessageBox(MessageBoxRequest{text, title, MessageBoxButtons::Ok, MessageBoxIcon::Warning, {}, {}});
}

int ShowAssertBox(const char* file, int line, const char* expression, const char* format, va_list args)
{
    std::string text = FormatMessage(format, args);
    text += expression;
    text += " - is false\n";

    char caption[kMaxMessageBytes];
    std::snprintf(caption, sizeof(caption), "ZVASSERT failed at: %s(%d)", file, line);
    PrintBox(caption, text);

    const MessageBoxResult result = MessageBoxWithLabels(text, caption, MessageBoxButtons::YesNoCancel,
                                                         MessageBoxIcon::Warning, {"Debug", "Ignore", "Continue"});
    switch (result)
    {
    case MessageBoxResult::Cancel: return TQ::AssertContinue;
    case MessageBoxResult::No: return TQ::AssertIgnore;
    default: return TQ::AssertDebug;
    }
}
} // namespace

namespace TQ
{
int ReportFailedAssertion(const char* file, int line, const char* expression, const char* format, ...)
{
    LogMessage(LogWarning, "%s(%d): %s", file, line, expression);
    LogSourceLocation(file, line);
    {
        va_list args;
        va_start(args, format);
        char message[kMaxMessageBytes];
        std::vsnprintf(message, sizeof(message), format, args);
        va_end(args);
        LogMessage(LogWarning, "%s", message);
    }
    LogSourceLocation(file, line);

    if (const DumpLogFuncType dump = DumpLog.load())
        dump();

    va_list args;
    va_start(args, format);
    const int answer = ShowAssertBox(file, line, expression, format, args);
    va_end(args);
    return answer;
}

void HandleAssertAnswer(int answer, std::atomic<bool>& siteIgnored)
{
    if (answer == AssertIgnore)
        siteIgnored.store(true, std::memory_order_relaxed);
    else if (answer == AssertDebug)
        TQ::Platform::BreakIntoDebugger();
}
} // namespace TQ

int AssertMessage(const char* file, int line, const char* expression, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const int answer = ShowAssertBox(file, line, expression, format, args);
    va_end(args);
    return answer;
}

void ErrorMessage(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    ShowPlainBox("Error", format, args);
    va_end(args);
}

void NotificationMessage(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    ShowPlainBox("Notification", format, args);
    va_end(args);
}

int Ask(const std::vector<std::string>& options, const char* format, ...)
{
    ZVASSERT(options.size() > 1 && options.size() < 4, "Should be 2 or 3");

    va_list args;
    va_start(args, format);
    const std::string text = FormatMessage(format, args);
    va_end(args);
    PrintBox("Question", text);

    const MessageBoxButtons buttons = options.size() == 2   ? MessageBoxButtons::YesNo
                                      : options.size() == 3 ? MessageBoxButtons::YesNoCancel
                                                            : MessageBoxButtons::Ok;
    switch (MessageBoxWithLabels(text, "Question", buttons, MessageBoxIcon::Question, options))
    {
    case MessageBoxResult::Yes: return 0;
    case MessageBoxResult::No: return 1;
    case MessageBoxResult::Cancel: return 2;
    default: return -1;
    }
}
