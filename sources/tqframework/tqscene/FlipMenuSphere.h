#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

#include <memory>
#include <vector>

class RenderQueue;
class SceneNode;

namespace TQ
{
class Camera;
class IMaterialFactory;
} // namespace TQ

// Draws any number of coloured, alpha-blended spheres in one instanced draw. The
// instances of a frame live in the sphere model itself: the root's local matrices
// are the instance transforms and the "Sphere" node's first proxy holds one colour
// per instance.
class FlipMenuSphere
{
public:
    static constexpr const char* kModelFile = "models/FlipMenu/Sphere.bdae";
    static constexpr const char* kSphereNode = "Sphere";

    // Loads and uploads the sphere model with the given material factory; the
    // camera is the one every frame draws with. Neither is owned.
    FlipMenuSphere(TQ::IMaterialFactory* materialFactory, const TQ::Camera* camera);
    ~FlipMenuSphere();

    FlipMenuSphere(const FlipMenuSphere&) = delete;
    FlipMenuSphere& operator=(const FlipMenuSphere&) = delete;

    // One more sphere this frame; the colour is sRGB.
    void AddInstance(const glm::mat4& transform, const glm::vec4& srgb);
    // Draws every instance added since the last Clear in one call.
    void Draw(RenderQueue& queue);
    // Forgets the frame's instances.
    void Clear();

    SceneNode* GetModel() const { return m_model.get(); }
    size_t GetInstanceCount() const;

private:
    SceneNode* SphereNode() const;

    const TQ::Camera* m_camera = nullptr;
    std::unique_ptr<SceneNode> m_model;
    std::vector<glm::mat4> m_instanceMatrices;
    std::vector<glm::vec4> m_instanceColors;
};
