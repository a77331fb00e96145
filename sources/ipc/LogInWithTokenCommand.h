#pragma once

#include "ipc/IpcCommand.h"

// Logs in with a token: two words, and optionally a third, the administrator id.
class LogInWithTokenCommand : public IpcCommand
{
public:
    using IpcCommand::IpcCommand;
    void Execute(const void* data, size_t size) override;
};
