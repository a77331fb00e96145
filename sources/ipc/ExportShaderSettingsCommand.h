#pragma once

#include "ipc/IpcCommand.h"

// Writes the current project's render settings to a file: their compact JSON as one
// length-prefixed string.
class ExportShaderSettingsCommand : public IpcCommand
{
public:
    using IpcCommand::IpcCommand;
    void Execute(const void* data, size_t size) override;
};
