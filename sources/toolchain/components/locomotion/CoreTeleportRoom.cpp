#include "toolchain/components/locomotion/CoreTeleportRoom.h"

#include "room/RoomManager.h"

#include <limits>

namespace
{
constexpr float kUnbounded = std::numeric_limits<float>::infinity();
} // namespace

bool CoreTeleportRoom::GetTableMode() const
{
    return m_room && m_room->GetTableMode() != RoomManager::NoFurniture;
}

std::vector<glm::mat4> CoreTeleportRoom::GetChairTransforms() const
{
    return m_room ? m_room->GetChairTransforms() : std::vector<glm::mat4>();
}

void CoreTeleportRoom::SetHighlightedChair(const glm::mat4& chair)
{
    if (m_room)
        m_room->SetHighlightedChair(true, chair);
}

void CoreTeleportRoom::SetSelectedChairTransform(const glm::mat4& chair)
{
    if (m_room)
        m_room->SetSelectedChairTransform(chair);
}

void CoreTeleportRoom::MoveTransformToFrontOfChair(ITransformation* transformation)
{
    if (m_room)
        m_room->MoveTransformToFrontOfChair(transformation);
}

glm::vec3 CoreTeleportRoom::GetMinWalkingArea() const
{
    return m_room ? m_room->GetMinWalkingArea() : glm::vec3(-kUnbounded);
}

glm::vec3 CoreTeleportRoom::GetMaxWalkingArea() const
{
    return m_room ? m_room->GetMaxWalkingArea() : glm::vec3(kUnbounded);
}
