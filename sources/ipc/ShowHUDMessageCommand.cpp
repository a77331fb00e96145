#include "ipc/ShowHUDMessageCommand.h"

#include "ipc/CommandHost.h"

namespace
{
constexpr int kWrapWidth = 500;
constexpr int kShownMilliseconds = 15000;
} // namespace

void ShowHUDMessageCommand::Execute(const void* data, size_t size)
{
    const std::string text = PayloadText(data, size);
    if (!Host().GetHeadUpDisplay())
        return ReplyMissing("a head-up display");

    RunAsCompletion([text](IpcCommand& self) {
        const std::string wrapped = self.Host().WrapText(text, kWrapWidth, "Large");
        self.Host().GetHeadUpDisplay()->ShowMessage(wrapped, kShownMilliseconds);
        self.ReplyAndFinish("Message displayed.");
    });
}
