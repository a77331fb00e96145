#pragma once

#include "ipc/IpcCommand.h"

// Plays the named presentation from the start into a video and answers when the
// recording has ended.
class RecordPresentationCommand : public IpcCommand
{
public:
    using IpcCommand::IpcCommand;
    void Execute(const void* data, size_t size) override;
};
