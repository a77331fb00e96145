#pragma once

#include <glm/vec3.hpp>

class BaseProject;
class IProjectHost;

// A three-axis marker at one point of a project, placed by a host in voxel
// indices or by a tool. Its position is in project space (origin at the volume's
// centre, physical units); it is drawn in the room, the same size whatever the
// project's scale, into the application's geometry and not shared with peers.
class Crosshair
{
public:
    static constexpr float kHalfLength = 0.025f;
    static constexpr float kVertexSize = 0.003f;

    Crosshair(IProjectHost* host, const BaseProject* project);

    void SetVisible(bool visible) { m_visible = visible; }
    bool GetVisible() const { return m_visible; }
    void SetPosition(const glm::vec3& position) { m_position = position; }
    glm::vec3 GetPosition() const { return m_position; }

    // Three segments through the position, one along each room axis; nothing while hidden.
    void Draw() const;

private:
    IProjectHost* m_host = nullptr;
    const BaseProject* m_project = nullptr;
    glm::vec3 m_position{0.0f};
    bool m_visible = false;
};
