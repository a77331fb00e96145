#pragma once

#include "ipc/IpcCommand.h"

// Opens one library project, or two side by side, and answers once the first has
// become the current project.
class OpenProjectsCommand : public IpcCommand
{
public:
    using IpcCommand::IpcCommand;
    void Execute(const void* data, size_t size) override;
};
