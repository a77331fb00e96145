#pragma once

#include "tqframework/Texture.h"
#include "tqframework/tqscene/RenderProxy.h"

#include <cstdint>
#include <vector>

class SceneNode;

namespace TQ
{
class Camera;
class Shader;
} // namespace TQ

// Collects the proxies of node trees for one pass, each with its node's world
// matrix, and draws them with one camera. The application's queue also draws the
// room's background: a cube-map skybox or a green-screen colour.
class RenderQueue
{
public:
    // Skybox numbers below zero.
    static constexpr int32_t kNoSkybox = -1;
    static constexpr int32_t kGreenScreen = -2;

    RenderQueue();
    ~RenderQueue();

    RenderQueue(const RenderQueue&) = delete;
    RenderQueue& operator=(const RenderQueue&) = delete;

    // Adds the seconds since the last update to the queue's time.
    void UpdateTime();
    // Queues the node's proxies and those of its visible descendants; the node
    // passed in is queued whatever its own visible flag.
    void Add(SceneNode* node);
    // Draws every queued proxy with its material and empties the queue.
    void Flush(const TQ::Camera& camera);
    // Draws every queued proxy with the given program; empties the queue only when
    // clear is set.
    void FlushWith(const TQ::Camera& camera, TQ::Shader* shader, bool clear);
    void Clear() { m_queued.clear(); }

    const std::vector<RenderProxy>& GetQueued() const { return m_queued; }
    float GetTime() const { return m_time; }

    // With createGeometry builds the skybox program and cube; then takes the number
    // (0 and up: "skybox_%d.pvr"; -1 none; -2 green screen) and loads its cube map.
    void LoadSkybox(bool createGeometry, int32_t number);
    // Draws the background for this frame, switching to the given number first.
    void DrawSkybox(const TQ::Camera& camera, int32_t number);
    int32_t GetSkyboxNumber() const { return m_skyboxNumber; }
    const TQ::TexturePtr& GetSkyboxTexture() const { return m_skyboxTexture; }

private:
    void AddNode(SceneNode* node);
    void FlushQueued(const TQ::Camera& camera, TQ::Shader* shader);

    std::vector<RenderProxy> m_queued;
    float m_time = 0.0f;
    double m_lastTimeUpdate = 0.0;
    TQ::Shader* m_skyboxProgram = nullptr;
    TQ::TexturePtr m_skyboxTexture;
    uint32_t m_skyboxVertexBuffer = 0;
    int32_t m_skyboxNumber = kNoSkybox;
};
