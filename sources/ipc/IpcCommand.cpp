#include "ipc/IpcCommand.h"

#include "ipc/CommandHost.h"
#include "taskmanager/taskmanager.h"
#include "tqframework/logging/Logging.h"

#include <exception>
#include <thread>
#include <utility>

IpcCommand::IpcCommand(Core* core, std::shared_ptr<ICommandHost> host) : NNGCommand(core), m_host(std::move(host))
{
}

std::string IpcCommand::PayloadText(const void* data, size_t size)
{
    if (!data || size == 0)
        return {};
    return std::string(static_cast<const char*>(data), size - 1);
}

std::vector<std::string> IpcCommand::SplitFields(const std::string& text, char separator)
{
    std::vector<std::string> fields(1);
    for (const char c : text)
    {
        if (c == separator)
            fields.emplace_back();
        else
            fields.back() += c;
    }
    return fields;
}

bool IpcCommand::WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds period,
                           std::chrono::milliseconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition())
    {
        if (limit.count() > 0 && std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(period);
    }
    return true;
}

void IpcCommand::ReplyAndFinish(const std::string& line)
{
    Reply(line);
    Finish();
}

void IpcCommand::ReplyMissing(const std::string& what)
{
    ReplyAndFinish("Zovista is running without " + what + ".");
}

bool IpcCommand::HasPresentationManagers()
{
    if (!Host().GetPresentationLibrary())
        ReplyMissing("a presentation library");
    else if (!Host().GetPresentationPlayer())
        ReplyMissing("a presentation player");
    else if (!Host().GetNarrationPlayer())
        ReplyMissing("a narration player");
    else
        return true;
    return false;
}

void IpcCommand::RunStep(const Step& step)
{
    try
    {
        step(*this);
    }
    catch (const std::exception& exception)
    {
        LogMessage(LogError, "An IPC command failed: %s", exception.what());
        if (!IsFinished())
            ReplyAndFinish(std::string("The command failed: ") + exception.what());
    }
}

void IpcCommand::RunInBackground(Step step)
{
    auto self = std::static_pointer_cast<IpcCommand>(shared_from_this());
    TaskManager::GetInstance().PushBack(
        new Task([self, step = std::move(step)](Task::OnComplete&) { self->RunStep(step); }));
}

bool IpcCommand::RunAsCompletion(Step step)
{
    if (!Host().HasFrameThread())
    {
        ReplyMissing("a window");
        return false;
    }
    auto self = std::static_pointer_cast<IpcCommand>(shared_from_this());
    TaskManager::GetInstance().PushBack(new Task([self, step = std::move(step)](Task::OnComplete& complete) {
        complete = [self, step]() { self->RunStep(step); };
    }));
    return true;
}

bool IpcCommand::RunAsFrameJob(Step step)
{
    if (!Host().HasFrameThread())
    {
        ReplyMissing("a window");
        return false;
    }
    auto self = std::static_pointer_cast<IpcCommand>(shared_from_this());
    TaskManager::GetInstance().PushMainThreadJob(
        new MainThreadJob([self, step = std::move(step)]() { self->RunStep(step); }));
    return true;
}
