#pragma once

#include "ipc/IpcCommand.h"

// Stops the presentation that plays and starts the named one; a single space only stops.
class PlayPresentationCommand : public IpcCommand
{
public:
    using IpcCommand::IpcCommand;
    void Execute(const void* data, size_t size) override;
};
