#include "projects/voxelproject/VoxelProject.h"

#include "capture/CaptureManager.h"
#include "capture/FrameCallbackReceiver.h"
#include "foundation/measuringtoolmanager/MeasurementRecords.h"
#include "foundation/meshset/MeshSet.h"
#include "foundation/meshmanager/SurfaceMesh.h"
#include "projectfileio/metadata/ColorPoint.h"
#include "statesync/StateRecords.h"
#include "tqframework/events/BasicEvents.h"
#include "tqframework/events/EventManager.h"

// What a closing project takes back from the session and the application around it.

namespace
{
// The channel of the tablet's tabs.
constexpr uint64_t kTabletChannel = 64;
} // namespace

void VoxelProject::ClearSharedState()
{
    IProjectSharing* sharing = m_host ? m_host->GetSharing() : nullptr;
    // A narration that puts a recorded state back owns the shared items.
    if (!sharing || m_host->IsNarrationRestoringState())
        return;
    const bool attached = GetIsAttached();
    sharing->UpdateProjectTransform(attached, glm::mat4(0.0f));
    sharing->UpdateCutplanes(attached, std::vector<glm::vec4>(kCutPlaneSlots));
    if (const std::shared_ptr<::MeshSet> set = GetMeshSet())
        for (const std::shared_ptr<SurfaceMesh>& mesh : set->GetMeshes())
            sharing->UpdateMeshTransforms(mesh->GetName(), glm::mat4(1.0f));
    sharing->UpdateCountingPoints({});
    sharing->UpdateCountingPointColorMap({});
    sharing->ClearMultiTrackingSeries();
    // The arrow and box decorations go with the base part.
    sharing->UpdateAngleMeasurements({});
    sharing->UpdateLengthMeasurements({});
    sharing->UpdateLabels({});
    sharing->UpdateSurfaceTagOpacities({});
    sharing->UpdateMultiTrackingHash("");
    sharing->UpdateRayCasterTransform(glm::mat4(1.0f));
    sharing->UpdateIsRayCasterSaved(false);
    sharing->UpdateMVDSource(0);
}

void VoxelProject::AnnounceClose()
{
    // A thumbnail still on its way belongs to no project.
    if (const std::shared_ptr<FrameCallbackReceiver> thumbnail = m_thumbnailReceiver.lock())
    {
        CaptureManager* capture = m_host ? m_host->GetCaptureManager() : nullptr;
        if (capture && capture->GetCaptureReceiver() == thumbnail)
        {
            capture->SetReciever(nullptr);
            capture->SetIsThumbnailCapture(false);
        }
    }
    if (!m_host)
        return;
    m_host->RequestMenuRefresh();
    if (TQ::EventManager* events = m_host->GetEventManager())
    {
        TQ::BasicEvents::GUIAction histogram;
        histogram.action = "histogramTab";
        events->SendEvent(histogram, kTabletChannel);
    }
}
