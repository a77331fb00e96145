#include "core/CoreScreenSaverHost.h"

#include "core/Core.h"
#include "datalibraries/CardManager.h"
#include "datalibraries/CardRecord.h"
#include "datalibraries/VolumeLibrary.h"
#include "inworld/DroneCamera.h"
#include "keyframes/KeyFrameManager.h"
#include "projectfileio/ProjectCreation.h"
#include "projects/BaseProject.h"
#include "projects/voxelproject/VoxelProject.h"
#include "tqframework/tqvr/IVRDevice.h"
#include "vrselector/VRSelector.h"

namespace
{
TQ::VR::IVRDevicePtr DeviceInUse(const Core& core)
{
    const VRSelector* selector = core.GetVRSelector();
    return selector ? selector->GetVR() : nullptr;
}
} // namespace

bool CoreScreenSaverHost::IsHeadsetWorn() const
{
    const TQ::VR::IVRDevicePtr device = DeviceInUse(m_core);
    return device && device->IsHeadsetWorn();
}

glm::vec3 CoreScreenSaverHost::GetHeadPosition() const
{
    const TQ::VR::IVRDevicePtr device = DeviceInUse(m_core);
    return device ? device->GetHeadPosition() : glm::vec3(0.0f);
}

void CoreScreenSaverHost::ResetCameraTransformation()
{
    if (KeyFrameManager* keyFrames = m_core.GetKeyFrameManager())
        keyFrames->ResetCameraTransformation();
}

void CoreScreenSaverHost::SetPlayIntroSequence(bool play)
{
    if (KeyFrameManager* keyFrames = m_core.GetKeyFrameManager())
        keyFrames->SetPlayIntroSequence(play);
}

void CoreScreenSaverHost::SetDroneEnabled(bool on)
{
    if (DroneCamera* drone = m_core.GetDroneCamera())
        drone->SetDroneEnabled(on);
}

bool CoreScreenSaverHost::HasProject() const
{
    return m_core.GetProject() != nullptr;
}

std::string CoreScreenSaverHost::GetProjectName() const
{
    const BaseProject* project = m_core.GetProject();
    return project ? project->GetProjectName() : std::string();
}

void CoreScreenSaverHost::ResetProjectPosition()
{
    if (BaseProject* project = m_core.GetProject())
        project->ResetPositionInRoom();
}

void CoreScreenSaverHost::SetFoveated(bool on)
{
    if (VoxelProject* project = m_core.GetCurrentProject())
        project->SetFoveated(on);
}

std::vector<ExhibitEntry> CoreScreenSaverHost::GetLibraryEntries() const
{
    std::vector<ExhibitEntry> entries;
    if (const VolumeLibrary* library = m_core.GetVolumeLibrary())
        for (const VolumeLibrary::LibraryEntry& entry : library->GetLibraryEntries())
            entries.push_back({entry.name, entry.path, entry.notes});
    return entries;
}

bool CoreScreenSaverHost::IsAProjectFile(const std::string& path) const
{
    return !path.empty() && ProjectIO::IsAProjectFile(path);
}

void CoreScreenSaverHost::OpenProject(const std::string& name)
{
    CardManager* cards = m_core.GetCardManager();
    if (!cards)
        return;
    CardRecord card;
    card.m_projectName = name;
    cards->RestoreState(card);
}
