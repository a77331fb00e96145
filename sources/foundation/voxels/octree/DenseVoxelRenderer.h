#pragma once

#include "foundation/voxels/octree/OctreeInterfaces.h"
#include "foundation/voxels/octree/VoxelGrid.h"
#include "tqframework/tqfbo.h"

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace TQ
{
class Camera;
class Shader;
class Texture;
} // namespace TQ

// One vertex of the screen grid: position, then texture coordinate, both -1..1.
struct DvrGridVertex
{
    float x, y, u, v;
};

// The GPU side of one opened volume: the screen grid (optionally lens-distorted),
// the colour target the bricks are ray-cast into one after the other, the scene
// depth converted to a float target, the blit programs, the noise texture, the
// clip planes and the transform of the brick being drawn. The drawing pass calls
// BeginVolumePass, then per brick SetTransforms/SetNodeSize/BindVolumeTarget/
// SetRayCastUniforms, then EndVolumePass. Frame thread only, GL context current.
class DenseVoxelRenderer : public IOctreeRenderer
{
public:
    static constexpr int kMaxClipPlanes = 10;

    DenseVoxelRenderer();
    ~DenseVoxelRenderer() override;
    DenseVoxelRenderer(const DenseVoxelRenderer&) = delete;
    DenseVoxelRenderer& operator=(const DenseVoxelRenderer&) = delete;

    void Init(int columns, int rows);

    void SetRayCastUniforms(const TQ::Camera& camera, TQ::Shader* program, const glm::vec3& headPosition);
    void BeginVolumePass(const TQ::Camera& camera, bool multisampled, int requestedWidth, int requestedHeight);
    void EndVolumePass();
    void BindVolumeTarget();
    // The off-screen form of the pass: the bricks go into the colour target, which
    // the caller then reads as the picture; no scene depth and no composite. A
    // requested size of (0, 0) means the viewport's.
    void BeginSliceTarget(const TQ::Camera& camera, const glm::ivec2& requested);
    void EndSliceTarget();

    void SetTransforms(const glm::mat4& inverseWorld, const glm::mat4& world);
    void SetNodeSize(const glm::vec3& size) { m_nodeSize = size; }
    void SetObjectDimensions(const glm::vec3& size) { m_objectDimensions = size; }
    void SetClipPlane(int index, const glm::vec4& plane);
    void ResetClipPlanes() { m_clipPlaneCount = 0; }
    void SetPassBlendMode(int mode) { m_passBlendMode = mode; }
    void SetCompositeBlendMode(int mode) { m_compositeBlendMode = mode; }
    static void ApplyBlendMode(int mode);
    void SetDistortion(bool on);
    void SetColorMatrix(const glm::mat4& matrix) { m_colorMatrix = matrix; }
    const glm::mat4& GetColorMatrix() const { return m_colorMatrix; }
    glm::mat4 GetRoiInverseTransform() const { return m_roiInverseTransform; }
    void SetMaskSampleTransform(const glm::mat4& transform) { m_maskSampleTransform = transform; }
    void SetBrickSize(const glm::ivec3& size);
    void SetTime(float seconds) { m_time = seconds; }
    bool IsWholeVolume() const { return m_wholeVolume; }
    void SetWholeVolume(bool on) { m_wholeVolume = on; }
    bool IsEditDone() const { return m_editDone; }
    void SetEditDone(bool on) { m_editDone = on; }

    bool GetShowMaskPreview() const override { return m_showMaskPreview; }
    void SetMaskPreviewMode(bool on) override { m_showMaskPreview = on; }
    bool IsMaskPreviewMode() const { return m_showMaskPreview; }
    void SetMaskModified(bool modified) override { m_maskModified = modified; }
    bool GetMaskModified() const { return m_maskModified; }
    void SetShowMaskedVoxels(bool show) { m_showMaskedVoxels = show; }
    void SetShowUnmaskedVoxels(bool show) { m_showUnmaskedVoxels = show; }
    void SetShowMaskLayer(bool show) { m_showMaskLayer = show; }
    bool GetShowMaskedVoxels() const { return m_showMaskedVoxels; }
    bool GetShowUnmaskedVoxels() const { return m_showUnmaskedVoxels; }
    bool GetShowMaskLayer() const { return m_showMaskLayer; }
    // The mask pyramid's compute program (from the shader cache, not owned).
    TQ::Shader* GetMaskOctreeProgram() const { return m_maskOctreeProgram; }
    // Init has run: the GPU objects exist.
    bool IsInitialised() const { return m_initialised; }

    // Grid building, shared with tests: row-major vertices for the coefficient, and
    // the triangle list over them.
    static std::vector<DvrGridVertex> BuildGridVertices(int columns, int rows, float coefficient);
    static std::vector<uint16_t> BuildGridIndices(int columns, int rows);

    // Read by the drawing pass and tests.
    int GetClipPlaneCount() const { return m_clipPlaneCount; }
    const std::array<glm::vec4, kMaxClipPlanes>& GetClipPlanes() const { return m_clipPlanes; }
    const glm::mat4& GetWorld() const { return m_world; }
    const glm::mat4& GetInverseWorld() const { return m_inverseWorld; }
    const glm::vec3& GetNodeSize() const { return m_nodeSize; }
    const glm::vec3& GetObjectDimensions() const { return m_objectDimensions; }
    const glm::ivec3& GetBrickSize() const { return m_brickSize; }
    int GetPassBlendMode() const { return m_passBlendMode; }
    int GetCompositeBlendMode() const { return m_compositeBlendMode; }
    float GetDistortionCoefficient() const { return m_distortionCoefficient; }
    bool GetDistortionEnabled() const { return m_distortionEnabled; }
    glm::ivec2 GetTargetSize() const { return m_volumeTarget.GetSize(); }
    FBO& GetVolumeTarget() { return m_volumeTarget; }
    FloatFBO& GetDepthTarget() { return m_depthTarget; }
    const std::shared_ptr<TQ::Texture>& GetNoiseTexture() const { return m_noiseTexture; }

private:
    static float ReadDistortionCoefficient();
    // Remembers the framebuffer bindings, viewport and depth state that a pass restores.
    void SaveTargetState();
    // The size of the pass's targets from the saved viewport and the requested size.
    glm::ivec2 PassTargetSize(int requestedWidth, int requestedHeight) const;
    void DrawGrid(const TQ::Shader* program);
    void UploadDistortedGrid();
    // Limits the next grid draw to the brick's projected rectangle; false when the
    // whole target must be drawn.
    bool ScissorToBrick(const glm::mat4& worldViewProjection) const;

    uint32_t m_gridVertexBuffer = 0;
    uint32_t m_gridIndexBuffer = 0;
    uint32_t m_plainGridVertexBuffer = 0;
    // The plain grid is flat: its four corners as a strip give the same pixels with
    // a fraction of the triangles.
    uint32_t m_plainQuadBuffer = 0;
    int m_gridIndexCount = 0;
    glm::vec3 m_nodeSize{1.0f};
    glm::mat4 m_roiInverseTransform{1.0f};
    glm::mat4 m_maskSampleTransform{1.0f};
    int m_clipPlaneCount = 0;
    std::array<glm::vec4, kMaxClipPlanes> m_clipPlanes{};
    FBO m_volumeTarget;
    float m_time = 0.0f;
    glm::ivec2 m_fixedTargetSize{512, 512};
    uint32_t m_savedFramebuffer = 0;
    uint32_t m_savedReadFramebuffer = 0;
    bool m_savedFramebufferSrgb = false;
    std::array<int32_t, 4> m_savedViewport{};
    bool m_savedDepthMask = true;
    int32_t m_savedDepthFunc = 0;
    uint32_t m_savedProgram = 0;
    bool m_distanceFade = false;
    TQ::Shader* m_blitProgram = nullptr;
    TQ::Shader* m_depthBlitProgram = nullptr;
    TQ::Shader* m_depthBlitMSProgram = nullptr;
    glm::mat4 m_world{1.0f};
    glm::mat4 m_inverseWorld{1.0f};
    glm::mat4 m_colorMatrix{1.0f};
    bool m_distortionEnabled = false;
    std::shared_ptr<TQ::Texture> m_noiseTexture;
    int m_passBlendMode = 0;
    int m_compositeBlendMode = 4;
    int16_t m_gridColumns = 100;
    int16_t m_gridRows = 100;
    float m_distortionCoefficient = 1.0f;
    FloatFBO m_depthTarget;
    VoxelGrid m_placeholderGrid;
    bool m_wholeVolume = false;
    bool m_editDone = false;
    bool m_showMaskPreview = false;
    bool m_maskModified = false;
    bool m_showMaskedVoxels = true;
    bool m_showUnmaskedVoxels = true;
    bool m_showMaskLayer = true;
    TQ::Shader* m_maskOctreeProgram = nullptr;
    glm::ivec3 m_brickSize{0};
    glm::vec3 m_objectDimensions{1.0f};
    bool m_initialised = false;
};
