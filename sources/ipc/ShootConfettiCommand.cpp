#include "ipc/ShootConfettiCommand.h"

#include "ipc/CommandHost.h"

#include <algorithm>

namespace
{
constexpr int kMostBursts = 50;

// The decimal count clamped to 1..50, however many digits it has; -1 for a text that
// is empty or holds anything but digits.
int BurstCount(const std::string& text)
{
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
        return -1;
    const size_t first = std::min(text.find_first_not_of('0'), text.size());
    const std::string digits = text.substr(first);
    if (digits.size() > 2)
        return kMostBursts;
    const int value = digits.empty() ? 0 : std::stoi(digits);
    return std::clamp(value, 1, kMostBursts);
}
} // namespace

void ShootConfettiCommand::Execute(const void* data, size_t size)
{
    const int count = BurstCount(SplitFields(PayloadText(data, size), '\t')[0]);
    if (count < 0)
        return ReplyAndFinish("Invalid argument for shooting confetti.");
    if (!Host().GetConfettiShooter())
        return ReplyMissing("confetti");

    RunAsCompletion([count](IpcCommand& self) {
        for (int burst = 0; burst < count; ++burst)
            self.Host().GetConfettiShooter()->ShootConfetti();
        self.ReplyAndFinish("Shooting confetti.");
    });
}
