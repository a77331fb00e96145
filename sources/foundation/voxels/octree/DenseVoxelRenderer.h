#pragma once

#include "foundation/voxels/maskproofing/MaskProofLogger.h"
#include "foundation/voxels/octree/OctreeInterfaces.h"
#include "foundation/voxels/octree/VoxelGrid.h"
#include "tqframework/tqfbo.h"

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <memory>
#include <utility>
#include <vector>

class Raster;

namespace StateSync
{
struct MaskStroke;
}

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
    // Where the volume pass binds the overlap mask.
    static constexpr int kOverlapMaskUnit = 7;
    // The texture unit of the brick's cell ceilings (OctreeDriver::BrickCeilings).
    static constexpr int kCeilingsUnit = 8;
    // The texture unit of a node's mask grid while its brick is drawn.
    static constexpr int kMaskUnit = 6;
    // Every mask pass runs in groups of 4 x 4 x 4 voxels; mask blocks are multiples of 4.
    static constexpr int kMaskGroupSize = 4;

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
    // Full quality: every ray runs to its end and every brick is cast, for pictures
    // that the shortcuts (early termination, skipping bricks that cannot show) are
    // compared against.
    void SetFullQuality(bool on) { m_fullQuality = on; }
    bool GetFullQuality() const { return m_fullQuality; }
    // A ray stops compositing at this opacity: what lies behind can add at most
    // twice the brightness times the rest, half a grey level at brightness 1.
    static constexpr float kOpaqueStop = 1.0f - 1.0f / 1024.0f;
    // The jitter of the next brick pass: two random offsets into the noise texture.
    // A brick left out still draws its pair, so the bricks after it keep theirs.
    static glm::vec2 NextNoiseOffset()
    {
        const float u = float(std::rand() % 1024) / 1024.0f;
        return glm::vec2(u, float(std::rand() % 1024) / 1024.0f);
    }
    void SetColorMatrix(const glm::mat4& matrix) { m_colorMatrix = matrix; }
    const glm::mat4& GetColorMatrix() const { return m_colorMatrix; }
    // The colour of a volume drawn without channel colours or a colour map.
    void SetPlainColour(const glm::vec3& colour) { m_plainColour = colour; }
    glm::mat4 GetRoiInverseTransform() const { return m_roiInverseTransform; }
    void SetMaskSampleTransform(const glm::mat4& transform) { m_maskSampleTransform = transform; }
    void SetBrickSize(const glm::ivec3& size);
    void SetTime(float seconds) { m_time = seconds; }
    bool IsWholeVolume() const { return m_wholeVolume; }
    // Clearing it ends a delete: the id it wiped is no longer cleared.
    void SetWholeVolume(bool on);
    bool IsEditDone() const { return m_editDone; }
    void SetEditDone(bool on) { m_editDone = on; }

    // Mask painting: a brush or a probe placed by the region tools, applied to
    // each visible node by the drawing pass (SetMaskPaintUniforms). Positions and
    // boxes are in volume space.
    void SetPaintBrush(const glm::vec3& position, float radius, bool erase, int brushType);
    // Orientation of a cube brush; its last element carries the brush type.
    void SetCubeRotation(const glm::mat4& rotation) { m_cubeRotation = rotation; }
    const glm::mat4& GetCubeRotation() const { return m_cubeRotation; }
    // Type 0 picks the id under the brush, 1 merges the id found into the picked
    // one, 2 deletes the id found everywhere.
    void SetProbe(const glm::vec3& position, float radius, int type);
    void SetBrush(const glm::vec3& position, float radius, int type) { SetProbe(position, radius, type); }
    bool IsProbeArmed() const { return m_probeArmed; }
    bool IsMergeMode() const { return m_merge; }
    bool IsDeleteMode() const { return m_delete; }
    void SetClearMaskID(uint16_t id);
    uint16_t GetClearMaskID() const { return m_clearMaskID; }
    void SetMaskID(uint16_t id) { m_maskID = id; }
    uint16_t GetMaskID() const { return m_maskID; }
    void SetSelectedMaskID(uint16_t id) { m_selectedMaskID = id; }
    void SetHoveredMaskID(uint16_t id) { SetSelectedMaskID(id); }
    uint16_t GetSelectedMaskID() const { return m_selectedMaskID; }
    uint16_t GetProbedMaskID() const { return m_idPair.first; }
    uint16_t GetPickedMaskID() const { return GetProbedMaskID(); }
    // (second id, first id).
    std::pair<int, int> GetIdPair() const { return {m_idPair.second, m_idPair.first}; }
    void ResetIdPair() { m_idPair = {0, 0}; }
    void SetFlatStroke(bool flat) { m_flatStroke = flat; }
    bool GetFlatStroke() const { return m_flatStroke; }
    void SetVoxelSize(const glm::vec3& size) { m_voxelSize = size; }
    const glm::vec3& GetVoxelSize() const { return m_voxelSize; }
    // The region box in the unit coordinates of the volume's bounding box.
    void SetRoiTransform(const glm::vec3& min, const glm::vec3& max, bool identity);
    void SetRoiBox(const glm::vec3& min, const glm::vec3& max, bool identity) { SetRoiTransform(min, max, identity); }
    void SetOverlapMaskBox(const glm::vec3& min, const glm::vec3& max, bool identity)
    {
        SetRoiTransform(min, max, identity);
    }
    const glm::mat4& GetRoiTransform() const { return m_roiTransform; }
    bool IsBoxOutsideBrush(const OctreeBox& box) const override;
    // Sets the paint program's uniforms for one node and dispatches it; true when
    // the dispatch was a probe. The caller has bound the node's mask as image 0.
    bool SetMaskPaintUniforms(int node, const OctreeBox& nodeBox, const OctreeBox& volumeBox,
                              const OctreeBox& regionBox, bool eraseCurrent);
    // The proofreading log this renderer made when it was created; the region tool
    // begins and ends its sessions. Mask painting logs to it unless a caller put
    // another log in its place.
    const std::shared_ptr<MaskProofLogger>& GetMaskProofLogger() const { return m_ownMaskProofLogger; }
    void SetMaskProofLogger(std::shared_ptr<IMaskProofLogger> logger) { m_maskProofLogger = std::move(logger); }
    // The probe's counters (one per id) as read back: the id found, then what the
    // merge, delete or pick makes of it; disarms the probe.
    void FinishProbe(const std::vector<uint32_t>& counts);

    // The overlap mask that other subsystems fill (points, surfaces, regions): one
    // mask block of ids shown over the volume.
    void ResetOverlapMask(bool keepRaster);
    VoxelGrid GetOverlapMaskGrid() const
    {
        // Whoever holds the grid may fill it.
        m_overlapMaskFilled = true;
        return m_overlapMaskGrid;
    }
    std::shared_ptr<Raster> GetOverlapMaskRaster() const { return m_overlapMaskRaster; }
    glm::ivec3 GetOverlapMaskSize() const { return m_brickSize; }

    // Dilation is requested and reported; no pass dilates.
    void RequestMaskDilation(int channel, const glm::vec2& thresholds);
    void ClearMaskDilationRequest() { m_dilationRequest = 0; }
    int GetDilationRequest() const { return m_dilationRequest; }
    int GetDilationChannel() const { return m_dilationChannel; }
    const glm::vec2& GetDilationThresholds() const { return m_dilationThresholds; }
    void SetAllowMaskDilation(bool allow) { m_allowMaskDilation = allow; }
    bool GetAllowMaskDilation() const { return m_allowMaskDilation; }
    int GetMaskDilationState() const { return GetDilationRequest(); }
    void StartMaskDilation(int channel, const glm::vec2& thresholds) { RequestMaskDilation(channel, thresholds); }
    void StopMaskDilation() { ClearMaskDilationRequest(); }

    // The shared session's strokes, queued by the region store and dropped by the
    // drawing pass, which then runs its analysis again.
    void PushMaskStroke(std::shared_ptr<const StateSync::MaskStroke> stroke);
    void QueueMaskStroke(std::shared_ptr<const StateSync::MaskStroke> stroke) { PushMaskStroke(std::move(stroke)); }
    void ClearMaskStrokes() { m_maskStrokes.clear(); }
    bool HasMaskStrokes() const { return !m_maskStrokes.empty(); }
    void PopAllMaskStrokes() { m_maskStrokes.clear(); }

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
    TQ::Shader* GetDilateProgram() const { return m_dilateProgram.get(); }
    // The analysis passes' compute programs, owned by the renderer.
    TQ::Shader* GetMaskProgram() const { return m_maskProgram.get(); }
    TQ::Shader* GetCountProgram() const { return m_countProgram.get(); }
    TQ::Shader* GetHistogramProgram() const { return m_histogramProgram.get(); }
    TQ::Shader* GetColocalProgram() const { return m_colocalProgram.get(); }
    TQ::Shader* GetIntenVsDisProgram() const { return m_intenVsDisProgram.get(); }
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
    void BuildQuadMesh();
    // How far the brush reaches from its position along any axis.
    float BrushReach() const;

    uint32_t m_gridVertexBuffer = 0;
    uint32_t m_gridIndexBuffer = 0;
    uint32_t m_plainGridVertexBuffer = 0;
    // The plain grid is flat: its four corners as a strip give the same pixels with
    // a fraction of the triangles.
    uint32_t m_plainQuadBuffer = 0;
    int m_gridIndexCount = 0;
    glm::vec3 m_nodeSize{1.0f};
    glm::mat4 m_roiInverseTransform{1.0f};
    glm::mat4 m_roiTransform{1.0f};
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
    glm::vec3 m_plainColour{1.0f};
    bool m_distortionEnabled = false;
    bool m_fullQuality = false;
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

    // The unit quad, two floats per vertex, and its six indices.
    uint32_t m_quadMesh = 0;
    uint32_t m_quadIndexBuffer = 0;
    std::unique_ptr<TQ::Shader> m_dilateProgram;
    std::unique_ptr<TQ::Shader> m_maskProgram;
    std::unique_ptr<TQ::Shader> m_countProgram;
    std::unique_ptr<TQ::Shader> m_histogramProgram;
    std::unique_ptr<TQ::Shader> m_colocalProgram;
    std::unique_ptr<TQ::Shader> m_intenVsDisProgram;
    glm::mat4 m_cubeRotation{1.0f};
    glm::vec3 m_voxelSize{1.0f};
    VoxelGrid m_overlapMaskGrid;
    std::shared_ptr<Raster> m_overlapMaskRaster;
    // False while the overlap grid is known to hold zeros only: no sample can then
    // carry the mask id, and the brick shader leaves its fetch out.
    mutable bool m_overlapMaskFilled = false;
    bool m_flatStroke = false;
    glm::vec3 m_brushPosition{0.0f};
    float m_brushRadius = 0.0f;
    bool m_erase = false;
    uint16_t m_maskID = 1;
    uint16_t m_clearMaskID = 0;
    uint16_t m_selectedMaskID = 0;
    // The id found by the last probe, and the second id of a merge.
    std::pair<uint16_t, uint16_t> m_idPair{0, 0};
    bool m_probeArmed = false;
    bool m_merge = false;
    bool m_delete = false;
    bool m_allowMaskDilation = false;
    glm::vec2 m_dilationThresholds{0.0f, 1.0f};
    int m_dilationChannel = 0;
    int m_dilationRequest = 0;
    std::shared_ptr<MaskProofLogger> m_ownMaskProofLogger = std::make_shared<MaskProofLogger>();
    std::shared_ptr<IMaskProofLogger> m_maskProofLogger = m_ownMaskProofLogger;
    std::deque<std::shared_ptr<const StateSync::MaskStroke>> m_maskStrokes;
};
