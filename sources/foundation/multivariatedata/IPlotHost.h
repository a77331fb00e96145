#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

class GeometryRenderer;
class ILabelTextureFactory;
class ObjectScene;

namespace MVD
{
// What a scatter plot needs of the room and the session around it. Every answer
// has a neutral default: a plot without a host builds its points and draws nothing.
class IPlotHost
{
public:
    virtual ~IPlotHost() = default;
    // The room's own geometry renderer (room coordinates), cleared every frame.
    virtual GeometryRenderer* GetGeometryRenderer() { return nullptr; }
    virtual ObjectScene* GetObjectScene() { return nullptr; }
    virtual ILabelTextureFactory* GetLabelTextureFactory() { return nullptr; }
    // The plot's placement and axis choice: sent to the session when connected,
    // written into the local world state otherwise.
    virtual void ShareTransform(const glm::mat4& /*transform*/) {}
    virtual void ShareAxisIndex(const glm::ivec4& /*axes*/) {}
    // The session's values of the same two items; false when there is no session state.
    virtual bool GetSharedTransform(glm::mat4& /*transform*/) const { return false; }
    virtual bool GetSharedAxisIndex(glm::ivec4& /*axes*/) const { return false; }
};
} // namespace MVD
