#pragma once

#include "ipc/IpcCommand.h"

// Answers, then asks the host to close the application; where no host can close it,
// the answer says so.
class ShutDownCommand : public IpcCommand
{
public:
    using IpcCommand::IpcCommand;
    void Execute(const void* data, size_t size) override;
};
