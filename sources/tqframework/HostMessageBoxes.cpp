#include "tqframework/HostMessageBoxes.h"

#include "platform/messagebox/MessageBoxProvider.h"
#include "tqframework/tqassert.h"

using TQ::Platform::MessageBoxRequest;
using TQ::Platform::MessageBoxResult;

// The host's numbers of a box are the platform's own.
static_assert(static_cast<int>(TQ::Platform::MessageBoxButtons::YesNoCancel) == IHostMessageBoxProvider::ButtonsYesNoCancel);
static_assert(static_cast<int>(TQ::Platform::MessageBoxIcon::Information) == IHostMessageBoxProvider::IconInformation);

namespace
{
MessageBoxResult ResultOf(int answer)
{
    switch (answer)
    {
    case IHostMessageBoxProvider::AnswerOk: return MessageBoxResult::Ok;
    case IHostMessageBoxProvider::AnswerYes: return MessageBoxResult::Yes;
    case IHostMessageBoxProvider::AnswerNo: return MessageBoxResult::No;
    default: return MessageBoxResult::Cancel;
    }
}

const char* TextOrEmpty(const char* text)
{
    return text ? text : "";
}
} // namespace

int IHostMessageBoxProvider::ShowMessageBox(const std::string& /*text*/, const std::string& /*caption*/, int buttons,
                                            int /*icon*/, const std::vector<std::string>& /*labels*/)
{
    return buttons == ButtonsOk ? AnswerOk : AnswerYes;
}

void SetHostMessageBoxProvider(IHostMessageBoxProvider* provider)
{
    if (!provider)
    {
        TQ::Platform::SetMessageBoxCallback({});
        return;
    }
    TQ::Platform::SetMessageBoxCallback(
        [provider, alive = provider->GetLifeline()](const MessageBoxRequest& request) {
            if (!alive->load())
            {
                // The host's object is gone: the default answers, from now on too.
                TQ::Platform::SetMessageBoxCallback({});
                return TQ::Platform::ShowMessageBox(request);
            }
            return ResultOf(provider->ShowMessageBox(request.text, request.caption, static_cast<int>(request.buttons),
                                                     static_cast<int>(request.icon), request.labels));
        });
}

int HostAssertMessage(const char* file, int line, const char* expression, const char* text)
{
    return AssertMessage(TextOrEmpty(file), line, TextOrEmpty(expression), "%s", TextOrEmpty(text));
}

void HostErrorMessage(const char* text)
{
    ErrorMessage("%s", TextOrEmpty(text));
}

void HostNotificationMessage(const char* text)
{
    NotificationMessage("%s", TextOrEmpty(text));
}

int HostAsk(const std::vector<std::string>& options, const char* text)
{
    return Ask(options, "%s", TextOrEmpty(text));
}
