#pragma once

#include "ipc/IpcCommand.h"

// Converts a TIFF stack into a new project, registers it in the library and may set
// its voxel size. Fields: reference file, output folder, project name, "8" for 8-bit
// samples, voxel size as "x,y,z" or empty.
class CreateProjectCommand : public IpcCommand
{
public:
    using IpcCommand::IpcCommand;
    void Execute(const void* data, size_t size) override;
};
