#pragma once

#include "ipc/IpcCommand.h"

// Joins the private room of an access code; a single space leaves the room.
class JoinServerCommand : public IpcCommand
{
public:
    using IpcCommand::IpcCommand;
    void Execute(const void* data, size_t size) override;
};
