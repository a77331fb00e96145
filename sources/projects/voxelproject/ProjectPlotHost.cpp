#include "projects/voxelproject/ProjectPlotHost.h"

#include "projects/IProjectHost.h"
#include "statesync/GlobalState.h"
#include "statesync/WorldState.h"

#include <glm/gtc/type_ptr.hpp>

#include <cstddef>
#include <cstring>

GeometryRenderer* ProjectPlotHost::GetGeometryRenderer()
{
    return m_host ? m_host->GetGeometryRenderer() : nullptr;
}

ObjectScene* ProjectPlotHost::GetObjectScene()
{
    return m_host ? m_host->GetObjectScene() : nullptr;
}

ILabelTextureFactory* ProjectPlotHost::GetLabelTextureFactory()
{
    return m_host ? m_host->GetLabelTextureFactory() : nullptr;
}

void ProjectPlotHost::ShareTransform(const glm::mat4& transform)
{
    if (IProjectSharing* sharing = m_host ? m_host->GetSharing() : nullptr)
        sharing->UpdateMVDTransform(transform);
}

void ProjectPlotHost::ShareAxisIndex(const glm::ivec4& axes)
{
    if (IProjectSharing* sharing = m_host ? m_host->GetSharing() : nullptr)
        sharing->UpdateMVDAxisIndex(axes);
}

void ProjectPlotHost::ShareSource(uint8_t source)
{
    if (IProjectSharing* sharing = m_host ? m_host->GetSharing() : nullptr)
        sharing->UpdateMVDSource(source);
}

bool ProjectPlotHost::GetSharedTransform(glm::mat4& transform) const
{
    const StateSync::WorldState* state = m_host ? m_host->GetWorldState() : nullptr;
    if (!state)
        return false;
    std::memcpy(glm::value_ptr(transform), state->GetGlobalBytes() + offsetof(StateSync::GlobalState, mvdTransformation),
                sizeof(StateSync::GlobalState::mvdTransformation));
    return true;
}

bool ProjectPlotHost::GetSharedAxisIndex(glm::ivec4& axes) const
{
    const StateSync::WorldState* state = m_host ? m_host->GetWorldState() : nullptr;
    if (!state)
        return false;
    std::memcpy(glm::value_ptr(axes), state->GetGlobalBytes() + offsetof(StateSync::GlobalState, mvdAxisIndex),
                sizeof(StateSync::GlobalState::mvdAxisIndex));
    return true;
}

uint8_t ProjectPlotHost::GetSharedSource() const
{
    const StateSync::WorldState* state = m_host ? m_host->GetWorldState() : nullptr;
    if (!state)
        return 0;
    uint8_t source = 0;
    std::memcpy(&source, state->GetGlobalBytes() + offsetof(StateSync::GlobalState, mvdSource), sizeof(source));
    return source;
}
