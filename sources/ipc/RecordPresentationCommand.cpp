#include "ipc/RecordPresentationCommand.h"

#include "ipc/ChannelSettings.h"
#include "ipc/CommandHost.h"

#include <atomic>
#include <memory>

namespace
{
constexpr std::chrono::milliseconds kStartPoll(10);
constexpr std::chrono::milliseconds kEndPoll(100);

// What the frame job tells the waiting listener thread.
struct RecordingStart
{
    std::atomic<bool> done{false};
    std::atomic<bool> started{false};
};
} // namespace

void RecordPresentationCommand::Execute(const void* data, size_t size)
{
    const std::string name = PayloadText(data, size);
    if (!HasPresentationManagers())
        return;
    ICaptureManager* capture = Host().GetCaptureManager();
    if (!capture)
        return ReplyMissing("a capture manager");
    if (!Host().GetPresentationLibrary()->HasFile(name + ".zvp"))
        return ReplyAndFinish("No presentation named " + name + " was found.");

    auto start = std::make_shared<RecordingStart>();
    const bool pushed = RunAsFrameJob([name, start](IpcCommand& self) {
        ICommandHost& host = self.Host();
        IPresentationPlayer& player = *host.GetPresentationPlayer();
        if (host.GetCaptureManager()->IsCapturing())
            host.GetCaptureManager()->EndCapture();
        player.StopPlaying(false);
        host.GetNarrationPlayer()->StopPlaying();
        host.CloseProjectsAndResetMenus();
        const bool started = player.PlayPresentation(name, 0);
        if (started)
            player.RecordVideo(name);
        start->started = started;
        start->done = true;
    });
    if (!pushed)
        return;

    const std::chrono::seconds limit(ChannelSettings::GetWaitSeconds(
        ChannelSettings::kRecordingStartWaitSetting, ChannelSettings::kDefaultRecordingStartWaitSeconds));
    const bool recording = WaitUntil([&start]() { return start->done.load(); }, kStartPoll, limit) &&
                           start->started &&
                           WaitUntil([capture]() { return capture->IsCapturing(); }, kStartPoll, limit);
    if (!recording)
        return ReplyAndFinish("Failed to record " + name + ".");
    // A recording takes as long as the presentation does.
    WaitUntil([capture]() { return !capture->IsCapturing(); }, kEndPoll, std::chrono::milliseconds(0));
    ReplyAndFinish("Finished recording presentation: " + name + ".");
}
