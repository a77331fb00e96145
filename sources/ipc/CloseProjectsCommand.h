#pragma once

#include "ipc/IpcCommand.h"

// Closes the open projects and resets the menus.
class CloseProjectsCommand : public IpcCommand
{
public:
    using IpcCommand::IpcCommand;
    void Execute(const void* data, size_t size) override;
};
