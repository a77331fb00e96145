#pragma once

class CardManager;
class MenuStateMachine;
class VolumeLibrary;
class VoxelProject;

// What the selector reads of the registry that owns it: the open projects and the
// managers built before it.
class IVRSelectorHost
{
public:
    virtual ~IVRSelectorHost() = default;
    virtual VoxelProject* GetCurrentVoxelProject() const = 0;
    virtual VoxelProject* GetAttachedVoxelProject() const = 0;
    // The main project current again and the attached one bound to it.
    virtual void ResetProjectSelection() = 0;
    virtual CardManager* GetCardManager() = 0;
    virtual VolumeLibrary* GetVolumeLibrary() = 0;
};
