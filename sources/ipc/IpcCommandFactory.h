#pragma once

#include <cstdint>
#include <memory>

class Core;
class ICommandHost;
class NNGCommand;

// Turns the command ids of the local channel into commands.
class IpcCommandFactory
{
public:
    // A new command of the id's kind working through the host; null for an id
    // without a command.
    static std::shared_ptr<NNGCommand> Create(uint32_t id, Core* core, std::shared_ptr<ICommandHost> host);
};
