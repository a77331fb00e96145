#pragma once

#include "ipc/IpcCommand.h"

// Shoots a number of confetti bursts, from 1 to 50.
class ShootConfettiCommand : public IpcCommand
{
public:
    using IpcCommand::IpcCommand;
    void Execute(const void* data, size_t size) override;
};
