#include "labviewfacade/LabViewFacade.h"

#include "core/Core.h"
#include "datalibraries/CardManager.h"
#include "executiondriver/ExecutionDriver.h"
#include "foundation/roimanager/IRegionBox.h"
#include "labviewfacade/LabViewProjectCreation.h"
#include "labviewfacade/VoxelIndices.h"
#include "projects/BaseProject.h"
#include "projects/voxelproject/Crosshair.h"
#include "projects/voxelproject/VoxelProject.h"
#include "zvapplication/zvApplication.h"

#define ZV_EXPORT __attribute__((visibility("default")))

namespace
{
// Built when the library loads. It is replaced by a fresh one when LabVIEW ends
// the engine, and never destroyed at exit: the engine's own statics may be gone
// by then.
ExecutionDriver* s_labViewDriver = new ExecutionDriver();
bool s_labViewInitialized = false;

// The current project, opened and with its crosshair; null before Init or while none is open.
VoxelProject* CurrentVoxelProject()
{
    if (!s_labViewInitialized)
        return nullptr;
    Core* core = s_labViewDriver->GetApp()->GetCore();
    VoxelProject* project = core ? BaseProject::ToVoxelProject(core->GetProject()) : nullptr;
    return project && project->IsOpen() && project->GetCrosshair() ? project : nullptr;
}

glm::vec3 VoxelSize(VoxelProject& project)
{
    return project.GetProjectFile().GetVoxelSize();
}

int CrosshairIndex(int axis)
{
    VoxelProject* project = CurrentVoxelProject();
    if (!project)
        return 0;
    const glm::ivec3 voxel = VoxelIndices::FromProjectSpace(project->GetCrosshair()->GetPosition(),
                                                            VoxelSize(*project), project->GetStackSize());
    return voxel[axis];
}
} // namespace

extern "C"
{
ZV_EXPORT void LabViewFacade_Init()
{
    if (s_labViewInitialized)
        return;
    s_labViewDriver->SetDecorated();
    s_labViewDriver->Initialize(true);
    s_labViewInitialized = true;
}

ZV_EXPORT void LabViewFacade_Update()
{
    if (s_labViewInitialized)
        s_labViewDriver->Update();
}

ZV_EXPORT void LabViewFacade_Terminate()
{
    if (!s_labViewInitialized)
        return;
    // A driver in manual mode keeps its application and window after Terminate;
    // a fresh driver lets the next Init start the engine from the beginning.
    delete s_labViewDriver;
    s_labViewDriver = new ExecutionDriver();
    s_labViewInitialized = false;
}

ZV_EXPORT void LabViewFacade_ToBackground()
{
    if (s_labViewInitialized)
        s_labViewDriver->BringBackground();
}

ZV_EXPORT void LabViewFacade_ToForeground()
{
    if (s_labViewInitialized)
        s_labViewDriver->BringForeground();
}

ZV_EXPORT bool LabViewFacade_IsGoingToClose()
{
    return s_labViewInitialized && s_labViewDriver->IsGoingToExit();
}

ZV_EXPORT void LabViewFacade_OpenProject(const char* path)
{
    if (!s_labViewInitialized || !path)
        return;
    zvApplication* app = s_labViewDriver->GetApp();
    Core* core = app->GetCore();
    if (!core || !core->GetCardManager())
        return;
    core->GetCardManager()->SetIsRestoringSharedCard(true);
    app->OpenProjectByPath(path, "", false);
}

ZV_EXPORT bool LabViewFacade_CreateProject(const char* name, const char* outputFolder, const char* referenceFile,
                                           bool tiffFilesAreFrames)
{
    if (!s_labViewInitialized || !name || !outputFolder || !referenceFile)
        return false;
    return CreateLabViewProject(*s_labViewDriver, name, outputFolder, referenceFile, tiffFilesAreFrames);
}

ZV_EXPORT void LabViewFacade_SetCrosshair(int x, int y, int z, bool visible)
{
    VoxelProject* project = CurrentVoxelProject();
    if (!project)
        return;
    Crosshair& crosshair = *project->GetCrosshair();
    crosshair.SetVisible(visible);
    crosshair.SetPosition(
        VoxelIndices::ToProjectSpace(glm::ivec3(x, y, z), VoxelSize(*project), project->GetStackSize()));
}

ZV_EXPORT int LabViewFacade_GetCrosshairPositionX()
{
    return CrosshairIndex(0);
}

ZV_EXPORT int LabViewFacade_GetCrosshairPositionY()
{
    return CrosshairIndex(1);
}

ZV_EXPORT int LabViewFacade_GetCrosshairPositionZ()
{
    return CrosshairIndex(2);
}

ZV_EXPORT void LabViewFacade_SetROI(int x0, int y0, int z0, int x1, int y1, int z1)
{
    VoxelProject* project = CurrentVoxelProject();
    auto* region = project ? dynamic_cast<IRegionBox*>(project->GetManager(ProjectManagerSlot::ROI)) : nullptr;
    if (!region)
        return;
    VoxelIndices::SetRegion(*region, glm::ivec3(x0, y0, z0), glm::ivec3(x1, y1, z1), VoxelSize(*project),
                            project->GetStackSize());
}
}
