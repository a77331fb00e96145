#pragma once

#include "ipc/IpcCommand.h"

// Loads the current project's render settings from a file that the export wrote.
class ImportShaderSettingsCommand : public IpcCommand
{
public:
    using IpcCommand::IpcCommand;
    void Execute(const void* data, size_t size) override;
};
