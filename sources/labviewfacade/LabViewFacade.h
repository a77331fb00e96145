#pragma once

// The engine as a LabVIEW program drives it: plain C functions that start the
// engine on the caller's thread and run its frames there, convert a folder of
// images into a project, open projects, and place a crosshair and a region of
// interest given in voxel indices. Every call comes from that one thread; calls
// before LabViewFacade_Init do nothing.
extern "C"
{
    void LabViewFacade_Init();
    void LabViewFacade_Update();
    void LabViewFacade_Terminate();
    void LabViewFacade_ToBackground();
    void LabViewFacade_ToForeground();
    bool LabViewFacade_IsGoingToClose();
    void LabViewFacade_OpenProject(const char* path);
    bool LabViewFacade_CreateProject(const char* name, const char* outputFolder, const char* referenceFile,
                                     bool tiffFilesAreFrames);
    void LabViewFacade_SetCrosshair(int x, int y, int z, bool visible);
    int LabViewFacade_GetCrosshairPositionX();
    int LabViewFacade_GetCrosshairPositionY();
    int LabViewFacade_GetCrosshairPositionZ();
    void LabViewFacade_SetROI(int x0, int y0, int z0, int x1, int y1, int z1);
}
