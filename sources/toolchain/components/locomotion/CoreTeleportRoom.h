#pragma once

#include "toolchain/components/locomotion/ITeleportRoom.h"

class RoomManager;

// Core's virtual room for the teleport. Without a room there is no table mode and
// the walking area has no bounds.
class CoreTeleportRoom : public ITeleportRoom
{
public:
    // The room is not owned; null stands for no room.
    explicit CoreTeleportRoom(RoomManager* room) : m_room(room) {}

    bool GetTableMode() const override;
    std::vector<glm::mat4> GetChairTransforms() const override;
    void SetHighlightedChair(const glm::mat4& chair) override;
    void SetSelectedChairTransform(const glm::mat4& chair) override;
    void MoveTransformToFrontOfChair(ITransformation* transformation) override;
    glm::vec3 GetMinWalkingArea() const override;
    glm::vec3 GetMaxWalkingArea() const override;

private:
    RoomManager* m_room = nullptr;
};
