#pragma once

#include "vrselector/VRSelectorHost.h"

class Core;

// What the VR selector reads of Core: the open projects, the card manager and the
// volume library.
class CoreVRSelectorHost : public IVRSelectorHost
{
public:
    explicit CoreVRSelectorHost(Core& core) : m_core(core) {}

    VoxelProject* GetCurrentVoxelProject() const override;
    VoxelProject* GetAttachedVoxelProject() const override;
    void ResetProjectSelection() override;
    CardManager* GetCardManager() override;
    VolumeLibrary* GetVolumeLibrary() override;

private:
    Core& m_core;
};
