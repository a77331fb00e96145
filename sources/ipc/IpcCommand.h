#pragma once

#include "ipc/NNGCommand.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class ICommandHost;

// A command of the local channel that works through the application's command host.
// Its later steps run as background tasks, task completions or frame jobs; each of
// them keeps the command alive until it has run, also past the end of the reply.
class IpcCommand : public NNGCommand
{
public:
    using Step = std::function<void(IpcCommand&)>;

    IpcCommand(Core* core, std::shared_ptr<ICommandHost> host);

    // The command's text: the payload without its terminating byte.
    static std::string PayloadText(const void* data, size_t size);
    // Every separator ends a field; an empty text is one empty field.
    static std::vector<std::string> SplitFields(const std::string& text, char separator);
    // Tests the condition every period until it holds (true) or the limit has passed
    // (false); a zero limit waits without end.
    static bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds period,
                          std::chrono::milliseconds limit);

    // For the command's steps, wherever they run.
    ICommandHost& Host() { return *m_host; }
    void Reply(const std::string& line) { PushMessage(line); }
    void Finish() { SetFinished(); }
    void ReplyAndFinish(const std::string& line);
    // The line for a manager the running application lacks.
    void ReplyMissing(const std::string& what);
    // Whether the presentation library, player and narration player are there;
    // otherwise the reply names the first one missing and ends.
    bool HasPresentationManagers();

    // The step on a background worker.
    void RunInBackground(Step step);
    // The step as the completion of a background task, on the frame thread.
    // Without a frame thread the command ends here, saying so, and the result is false.
    bool RunAsCompletion(Step step);
    // The step as a frame job, after the completions of the same drain; without a
    // frame thread likewise.
    bool RunAsFrameJob(Step step);

private:
    // Runs a step; one that throws ends the reply with the reason.
    void RunStep(const Step& step);

    std::shared_ptr<ICommandHost> m_host;
};
