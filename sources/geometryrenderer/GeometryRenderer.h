#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class ILineSharer;

namespace TQ
{
class Camera;
class Shader;
class Texture;
} // namespace TQ

// One vertex of the immediate-mode geometry; also the GL vertex format (20 bytes).
struct GeometryVertex
{
    float x = 0.0f, y = 0.0f, z = 0.0f;
    float size = 0.0f;
    uint8_t r = 0, g = 0, b = 0, a = 0;
};
static_assert(sizeof(GeometryVertex) == 20, "GeometryVertex is handed to GL as is");

// One box: its placement (column-major) and colour; also a GL vertex (68 bytes).
struct GeometryBox
{
    float placement[16] = {};
    uint8_t r = 0, g = 0, b = 0, a = 0;
};
static_assert(sizeof(GeometryBox) == 68, "GeometryBox is handed to GL as is");

struct TexturedItem
{
    glm::vec4 textureTransform{0.0f};
    std::shared_ptr<TQ::Texture> texture;
    int32_t vertex = 0;
};

struct AlphaTexturedItem
{
    int32_t ignoreDepth = 0;
    glm::vec4 textureTransform{0.0f};
    std::shared_ptr<TQ::Texture> texture;
    int32_t vertex = 0;
};

// Immediate-mode drawing of glowing points, lines and cylinders, shaded spheres and
// skeleton cylinders, textured billboards and planes, and boxes. Callers append
// vertices and commit them as one kind of primitive; the owner draws the lists once
// per view and clears them once per frame. Everything is drawn from client-side
// arrays. One thread at a time; Init and Draw only with the GL context current.
class GeometryRenderer
{
public:
    explicit GeometryRenderer(int clipPlaneCapacity);
    ~GeometryRenderer();
    GeometryRenderer(const GeometryRenderer&) = delete;
    GeometryRenderer& operator=(const GeometryRenderer&) = delete;

    void Init();

    void AddVertex(const glm::vec3& position, float size, const glm::ivec4& rgba);
    void AddOpaqueVertex(const glm::vec3& position, float size, const glm::ivec3& rgb);

    void CommitPoints();
    void CommitLines();
    void CommitLinesWithPoints();
    void CommitCylinders();
    void CommitSpheres();
    void CommitSWCCylinders();
    void CommitSWCSegments();

    void SetTexture(const std::shared_ptr<TQ::Texture>& texture, const glm::ivec2& a, const glm::ivec2& b);
    void CommitBillboards();
    void CommitPlanes();
    void CommitAlphaPlanes(bool ignoreDepth);

    // The twelve edges of the box between two opposite corners (in any order), each
    // corner mapped by the transform. A dash above 0 draws every edge dashed (see
    // AddBoxEdge); otherwise the edges are solid lines. Lines go to the sharer, when
    // one is given, before they are committed.
    void AddWireBox(ILineSharer* sync, const glm::vec3& corner0, const glm::vec3& corner1, const glm::mat4& transform,
                    float dash, float thickness, const glm::ivec4& rgba);
    // Dashes of length dash with gaps of the same length from one point towards the
    // other, the last one cut at the end point; each is its own line. The dash must
    // be positive and finite.
    void AddBoxEdge(ILineSharer* sync, const glm::vec3& from, const glm::vec3& to, float dash, float thickness,
                    const glm::ivec4& rgba);

    // An animated dashed line from start to end: dashes and gaps of 0.03 that crawl
    // toward the end as the phase shared by all dashed lines grows by speed x 0.01
    // per call, at most 50 dashes and a clipped partial one at the start. With fade on
    // each end's alpha is 255 x length x its distance to the end, kept within 0..255.
    // A segment of no length or with a point not finite draws nothing.
    void DrawDashedLine(const glm::vec3& start, const glm::vec3& end, float size, const glm::ivec4& rgba,
                        float speed, bool fade);
    // Returns the shared phase of the dashed lines to its start.
    static void ResetDashPhase();

    // A participant without an avatar model: a frame around the head (columns of head:
    // its axes and position) and, with features, the face texture, eyes and mouth of
    // the expression (5 crossed eyes, 4 arched eyes with a smile and a tilted cone,
    // 1 smile, 2 and 3 brows and a frown, others an open mouth). The colour is halved;
    // mouth is the voice level, clamped to 0..1. Loads "zvGuyFace.pvr" with features.
    void DrawAvatarFace(const glm::ivec3& colour, const glm::mat4& head, float mouth, bool features, int expression);
    // The upright cone alone, over a participant's avatar model.
    void DrawAvatarFaceNeutral(const glm::ivec3& colour, const glm::mat4& head);

    void AddBox(const glm::mat4& placement, const glm::ivec3& rgb);
    void AddBoxWithAlpha(const glm::mat4& placement, const glm::ivec4& rgba);
    void CommitBoxes();

    // The count is clamped to the capacity and, when planes are given, to their number.
    void SetClipPlanes(const std::vector<glm::vec4>& planes, int count);
    void ClearClipPlanes() { m_clipPlaneCount = 0; }
    void SetSWCAlpha(float alpha) { m_swcAlpha = alpha; }

    void MarkPersistent();
    void Clear(bool keepPersistent);

    // How much is queued at one moment. RewindTo takes back all that was queued after
    // it (a picture's own geometry, which must not reach the next picture) and keeps
    // what the frame had queued before; a Clear in between voids the mark.
    struct QueueMark
    {
        size_t vertices = 0, boxes = 0, points = 0, lines = 0, cylinders = 0, spheres = 0, swcCylinders = 0,
               boxIndices = 0, billboards = 0, planes = 0, alphaPlanes = 0;
        int32_t committedVertices = 0, committedBoxes = 0;
    };
    QueueMark GetQueueMark() const;
    void RewindTo(const QueueMark& mark);

    void Draw(const TQ::Camera* camera, const glm::mat4& model);
    void DrawInRoom(const TQ::Camera* camera);

    // Read by the user geometry sharing, and by tests.
    const std::vector<GeometryVertex>& GetVertices() const { return m_vertices; }
    int GetCommittedVertexCount() const { return m_committedVertexCount; }
    const std::vector<GeometryBox>& GetBoxes() const { return m_boxes; }
    const std::vector<uint32_t>& GetPointIndices() const { return m_pointIndices; }
    const std::vector<uint32_t>& GetLineIndices() const { return m_lineIndices; }
    const std::vector<uint32_t>& GetCylinderIndices() const { return m_cylinderIndices; }
    const std::vector<uint32_t>& GetSphereIndices() const { return m_sphereIndices; }
    const std::vector<uint32_t>& GetSWCCylinderIndices() const { return m_swcCylinderIndices; }
    const std::vector<uint32_t>& GetBoxIndices() const { return m_boxIndices; }
    const std::vector<TexturedItem>& GetBillboards() const { return m_billboards; }
    const std::vector<TexturedItem>& GetPlanes() const { return m_planes; }
    const std::vector<AlphaTexturedItem>& GetAlphaPlanes() const { return m_alphaPlanes; }
    const std::vector<glm::vec4>& GetClipPlanes() const { return m_clipPlanes; }
    int GetClipPlaneCount() const { return m_clipPlaneCount; }
    float GetSWCAlpha() const { return m_swcAlpha; }

private:
    void AppendRun(std::vector<uint32_t>& single);
    void AppendPairs(std::vector<uint32_t>& pairs);
    void AppendStripWithPoints(std::vector<uint32_t>& points, std::vector<uint32_t>& pairs);
    TexturedItem MakeItem(int32_t vertex) const;
    void CommitSharedLines(ILineSharer* sync);

    std::vector<GeometryVertex> m_vertices;
    std::vector<GeometryBox> m_boxes;
    std::vector<uint32_t> m_pointIndices;
    std::vector<uint32_t> m_lineIndices;
    std::vector<uint32_t> m_cylinderIndices;
    std::vector<uint32_t> m_sphereIndices;
    std::vector<uint32_t> m_swcCylinderIndices;
    std::vector<uint32_t> m_boxIndices;
    std::vector<TexturedItem> m_billboards;
    std::vector<TexturedItem> m_planes;
    std::vector<AlphaTexturedItem> m_alphaPlanes;
    std::vector<glm::vec4> m_clipPlanes;
    std::shared_ptr<TQ::Texture> m_currentTexture;
    int32_t m_textureTransform[4] = {0, 0, 0, 0};
    int32_t m_committedVertexCount = 0;
    int32_t m_committedBoxCount = 0;
    int32_t m_persistentSphereCount = 0;
    int32_t m_persistentSWCCylinderCount = 0;
    TQ::Shader* m_pointProgram = nullptr;
    TQ::Shader* m_lineProgram = nullptr;
    TQ::Shader* m_cylinderProgram = nullptr;
    TQ::Shader* m_billboardProgram = nullptr;
    TQ::Shader* m_planeProgram = nullptr;
    TQ::Shader* m_sphereProgram = nullptr;
    TQ::Shader* m_swcCylinderProgram = nullptr;
    TQ::Shader* m_alphaPlaneProgram = nullptr;
    TQ::Shader* m_boxProgram = nullptr;
    float m_swcAlpha = 1.0f;
    int32_t m_clipPlaneCount = 0;
};
