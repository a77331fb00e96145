#include "projects/OnionTrackingSlot.h"

#include "foundation/oniontrackingmanager/OnionTrackingManager.h"
#include "projects/BaseProject.h"
#include "projects/IProjectHost.h"
#include "projects/ITransformation.h"

#include <glm/mat4x4.hpp>

OnionTrackingSlot::OnionTrackingSlot(std::shared_ptr<OnionTrackingManager> store, IProjectHost* host)
    : m_store(std::move(store)), m_host(host)
{
    m_store->InjectCore(this);
}

OnionTrackingSlot::~OnionTrackingSlot()
{
    m_store->InjectCore(nullptr);
}

void OnionTrackingSlot::InjectDB(ProjectIO::DBAccessor& db)
{
    m_store->InjectDB(db);
}

void OnionTrackingSlot::Update(float /*seconds*/, GeometryRenderer& front, BaseProject& project)
{
    // Series follow the time frames of a volume.
    if (!project.ToVoxelProject())
        return;
    // The world's up direction in model units lifts the series numbers.
    glm::vec3 lift(0.0f);
    if (const ITransformation* transformation = project.GetTransformation())
        lift = 0.015f * glm::vec3(transformation->GetCorrectedInverseTransform()[2]);
    m_store->Update(project.GetCurrentFrameId(), lift, &front, m_host ? m_host->GetLabelTextureFactory() : nullptr);
}

StateSync::WorldState* OnionTrackingSlot::GetWorldState()
{
    return m_host ? m_host->GetWorldState() : nullptr;
}

bool OnionTrackingSlot::IsClientActive() const
{
    return m_host && m_host->IsClientActive();
}

bool OnionTrackingSlot::IsNarrationPlaying() const
{
    return m_host && m_host->IsNarrationPlaying();
}

void OnionTrackingSlot::PublishSeries(const std::string& hash, const OnionTrackingManager& store)
{
    IProjectSharing* sharing = m_host ? m_host->GetSharing() : nullptr;
    if (!sharing)
        return;
    sharing->UpdateMultiTrackingHash(hash);
    sharing->UpdateMultiTrackingSeries(store);
}
