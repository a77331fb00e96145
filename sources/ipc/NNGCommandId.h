#pragma once

#include <cstdint>

// The command ids of the local channel's requests.
enum class NNGCommandId : uint32_t
{
    OpenProjects = 0,
    CreateProject = 1,
    ImportShaderSettings = 2,
    ExportShaderSettings = 3,
    RefreshLists = 4,
    PlayPresentation = 5,
    JoinServer = 6,
    ShootConfetti = 7,
    ShowHUDMessage = 8,
    LogInWithToken = 9,
    ShutDown = 10,
    CloseProjects = 11,
    RecordPresentation = 12,
};
