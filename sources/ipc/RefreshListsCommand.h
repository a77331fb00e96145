#pragma once

#include "ipc/IpcCommand.h"

// Has the host refresh its project and presentation lists, and the main menu its own.
class RefreshListsCommand : public IpcCommand
{
public:
    using IpcCommand::IpcCommand;
    void Execute(const void* data, size_t size) override;
};
