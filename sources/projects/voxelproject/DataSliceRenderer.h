#pragma once

#include "foundation/voxels/octree/OctreeInterfaces.h"
#include "geometryrenderer/GeometryRenderer.h"
#include "tqframework/Texture.h"

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <memory>
#include <vector>

class VoxelProject;

namespace TQ
{
class Camera;
class Shader;
} // namespace TQ

// Flat images cut from a volume (the octree's orthogonal patches, the tools'
// slices), drawn as textured planes in the room and coloured with the project's
// current render mode. A producer renders its slice into a framebuffer of its own,
// queues the plane's bottom-left, bottom-right and top-left corners (AddSlice),
// names the framebuffer's colour texture (SetSource) and commits; every committed
// plane stays until Reset, sharing the texture with its producer, which may refill
// it without committing again. Frame thread only.
class DataSliceRenderer final : public IDataSliceRenderer
{
public:
    // One corner: the geometry renderer's vertex layout (position, value, RGBA bytes).
    using SliceVertex = GeometryVertex;
    // One committed corner and the picture its plane shows.
    struct BatchEntry
    {
        int vertex = 0;
        std::shared_ptr<TQ::Texture> source;
    };

    DataSliceRenderer() = default;
    DataSliceRenderer(const DataSliceRenderer&) = delete;
    DataSliceRenderer& operator=(const DataSliceRenderer&) = delete;

    // Builds the programme; with the GL context current.
    void Init();

    // Colour components 0..255 are stored as bytes.
    void AddSlice(const glm::vec3& position, float value, const glm::ivec4& colour) override;
    void SetSource(const std::shared_ptr<TQ::Texture>& texture) override;
    // Records every whole plane of corners queued since the last commit with the
    // current source; corners left over (fewer than three) get no plane.
    void CommitSlices() override;
    // Forgets every corner, committed or not; the source stays.
    void Reset();

    // Draws every committed plane with the project's render mode (none: plain); a
    // plane whose picture is gone is skipped.
    void Draw(const TQ::Camera* camera, const glm::mat4& model, VoxelProject* project);
    void OnNonUIRender(const TQ::Camera* camera, VoxelProject* project);

    const std::vector<SliceVertex>& GetVertices() const { return m_vertices; }
    const std::vector<BatchEntry>& GetBatches() const { return m_batches; }
    int GetCommittedCount() const { return m_committedCount; }
    TQ::Shader* GetShader() const { return m_shader; }

private:
    void SetRenderUniforms(VoxelProject* project);

    std::vector<SliceVertex> m_vertices;
    std::vector<BatchEntry> m_batches;
    std::shared_ptr<TQ::Texture> m_source;
    int m_committedCount = 0;
    TQ::Shader* m_shader = nullptr;
};
