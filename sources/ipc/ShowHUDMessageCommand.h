#pragma once

#include "ipc/IpcCommand.h"

// Shows the text on the head-up display for a while.
class ShowHUDMessageCommand : public IpcCommand
{
public:
    using IpcCommand::IpcCommand;
    void Execute(const void* data, size_t size) override;
};
