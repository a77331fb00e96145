#pragma once

#include "foundation/meshmanager/IMeshSetSink.h"
#include "foundation/meshmanager/MeshTagRecord.h"

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class IMeshPlaceholderSink;
class IMeshSetHost;
class SurfaceMesh;

namespace TQ
{
class Camera;
class Shader;
} // namespace TQ

// The surface meshes of one opened project as they stand in the room: the loaded
// meshes in draw order and by name, the names still loading with their boxes, the
// set's transform, the cut planes, the per-frame update, the surface and highlight
// passes, picking by ray, region marking and the review of tags. Frame thread,
// except AddPlaceholder and the new-mesh count, which the store's workers use.
//
// A point p of a mesh in its own coordinates is drawn at
// P x transform x mesh transform x centring x p, P being the project's model matrix.
class MeshSet : public IMeshSetSink
{
public:
    static constexpr int kCutPlaneSlots = 10;

    // With graphics the programs are taken from the shader cache and the paint
    // counter buffer is made: a GL context must be current.
    MeshSet(IMeshSetHost* host, bool attached, bool withGraphics);
    ~MeshSet() override;

    MeshSet(const MeshSet&) = delete;
    MeshSet& operator=(const MeshSet&) = delete;

    void SetCentringTransform(const glm::mat4& centring) { m_centring = centring; }
    glm::mat4 GetCentringTransform() const { return m_centring; }
    glm::mat4 GetBaseTransform() const { return GetCentringTransform(); }
    bool IsAttached() const { return m_attached; }

    // IMeshSetSink.
    void ApplyStoredTransform(const glm::mat4& transform) override { m_transform = transform; }
    void AddMeshPlaceholders(const std::vector<std::pair<std::string, Box>>& boxes) override;
    void AddMeshName(const std::string& name) override;
    std::vector<std::string> GetMeshNameList() const override;
    void AddMesh(std::shared_ptr<SurfaceMesh> mesh) override;
    void OnMeshLoaded(const std::string& name, bool isNew) override;
    void RefreshMeshOpacities() override;
    std::vector<std::shared_ptr<SurfaceMesh>> GetMeshes() const override { return m_meshes; }
    uint64_t GetNewMeshCount() const override { return m_newMeshCount.load(); }
    void SetNewMeshCount(uint64_t count) override { m_newMeshCount = count; }

    void AddPlaceholder(const std::string& name, const Box& box);
    std::map<std::string, Box> GetPlaceholders() const;
    std::map<std::string, Box> GetBoundingBoxes() const { return GetPlaceholders(); }
    void RemoveMesh(const std::string& name);
    bool HasMeshes() const;
    std::shared_ptr<SurfaceMesh> GetMeshByName(const std::string& name) const;
    std::shared_ptr<SurfaceMesh> GetFirstSelectedMesh() const;
    void AcceptNewMesh();
    void MarkNewMeshStored() { AcceptNewMesh(); }
    void DiscardNewMeshes();
    // The box of all meshes in the project's space; (1e12, -1e24) when empty.
    Box GetBounds() const;

    glm::mat4 GetTransform() const { return m_transform; }
    // Sets the transform and stores it in the project.
    void SetTransform(const glm::mat4& transform);
    glm::mat4 GetLocalToProjectTransform() const { return m_transform * m_centring; }
    glm::mat4 GetWorldTransform() const;
    glm::mat4 GetMeshWorldTransform(const std::shared_ptr<SurfaceMesh>& mesh) const;
    void SaveMeshTransform(const glm::mat4& transform, const std::string& name);
    bool GetTransformDirty() const { return m_transformDirty; }
    void SetTransformDirty(bool dirty) { m_transformDirty = dirty; }
    void ShareMeshTransforms();
    // Sends the mesh's own transform to the other users. In a session the room's list
    // may show older entries until the server has taken the new one; the set does not
    // follow them for kRoomAnswerWait, which would move the mesh back.
    void SendMeshTransform(const std::shared_ptr<SurfaceMesh>& mesh);
    // The same for the set's transform, which the application sends: for
    // kRoomAnswerWait after a send of this transform, the room's other values, older
    // ones the server still sends, are not followed (another user's later change is
    // followed once the wait is over).
    void AwaitRoomTransform(const glm::mat4& sent);
    // Whether the room's transform is one not to follow while a send is awaited.
    bool IsAwaitingRoomTransform(const glm::mat4& room);
    static constexpr std::chrono::seconds kRoomAnswerWait{10};

    // plane = (unit normal n, offset d) with n.x + d = 0 in the project's space;
    // false, and nothing changed, for an index outside the slots.
    bool SetCutPlane(const glm::vec4& plane, int index);
    void SetCutPlaneCount(int count);
    int GetCutPlaneCount() const { return m_planeCount; }
    void SetPaintStroke(const glm::vec4& stroke) { m_paintStroke = stroke; }
    void ResetMeshPaint(const std::shared_ptr<SurfaceMesh>& mesh);
    void ResetPaint(const std::shared_ptr<SurfaceMesh>& mesh) { ResetMeshPaint(mesh); }
    void MarkMeshesInsideRoi();
    void ResetVisibility() { m_resetVisibility = true; }
    void RequestShowAllMeshes() { ResetVisibility(); }
    // Whether the next draw makes every mesh visible again.
    bool IsShowAllRequested() const { return m_resetVisibility; }

    void SetReviewMode(bool on);
    bool GetIsReviewMode() const { return m_reviewMode; }
    bool SelectNextUnreviewedTag();
    bool SelectNextUnreviewedMesh() { return SelectNextUnreviewedTag(); }
    std::shared_ptr<MeshTagRecord> GetCurrentReviewTag() const { return m_currentReviewTag; }
    void SetCurrentReviewTag(std::shared_ptr<MeshTagRecord> tag) { m_currentReviewTag = std::move(tag); }
    void SetCurrentReviewGrade(int grade);
    // The first mesh carrying the current review tag; null when none.
    std::shared_ptr<SurfaceMesh> GetCurrentReviewMesh() const;

    // Once per frame: head in the project's space, boxes of loading names to the sink.
    void Update(IMeshPlaceholderSink* placeholders, const glm::vec3& head, float dt);
    void DrawHighlighted(const TQ::Camera* camera);
    void Render(const TQ::Camera* camera);
    // A world ray (origin and direction in the room); the distance along it and the
    // nearest mesh hit, or the largest float and null.
    std::pair<float, std::shared_ptr<SurfaceMesh>> PickMeshAt(const glm::vec3& origin, const glm::vec3& direction);

    // The uniform colour of a mesh in review: the indexed colour of its name's hash.
    static glm::vec3 LabelColour(const std::string& name);
    // Draw calls of the last Render, for the culling test.
    int GetLastDrawCount() const { return m_lastDrawCount; }

private:
    bool IsInReview(const SurfaceMesh& mesh) const;
    bool IsClipped(const glm::vec3& ownPoint) const;
    void SortMeshes();
    void RefreshOpacitiesLocked();

    IMeshSetHost* m_host = nullptr;
    TQ::Shader* m_meshProgram = nullptr;
    TQ::Shader* m_highlightProgram = nullptr;
    TQ::Shader* m_editMeshProgram = nullptr;
    glm::mat4 m_centring{1.0f};
    glm::mat4 m_transform{1.0f};
    glm::mat4 m_worldTransform{1.0f};
    glm::mat4 m_viewProjection{1.0f};
    glm::vec4 m_paintStroke{0.0f};
    std::vector<std::shared_ptr<SurfaceMesh>> m_meshes;
    std::map<std::string, std::shared_ptr<SurfaceMesh>> m_meshByName;
    std::shared_ptr<MeshTagRecord> m_currentReviewTag;
    std::vector<glm::vec4> m_planeDirections;
    std::vector<glm::vec4> m_planePoints;
    int32_t m_planeCount = 0;
    unsigned m_paintCounterBuffer = 0;
    bool m_transformDirty = false;
    // The values sent to the room that it does not show yet, and until when to wait.
    struct SentToRoom
    {
        glm::mat4 sent{1.0f};
        std::chrono::steady_clock::time_point until;
    };
    static bool StillAwaited(std::optional<SentToRoom>& awaited, const glm::mat4& room);
    std::optional<SentToRoom> m_awaitedRoomTransform;
    std::map<std::string, SentToRoom> m_awaitedRoomEntries;
    bool m_reviewMode = false;
    mutable std::mutex m_mutex;
    bool m_resetVisibility = false;
    bool m_attached = false;
    bool m_shareTransformsWhenLoaded = false;
    std::atomic<uint64_t> m_newMeshCount{0};
    std::vector<std::string> m_pendingNames;
    std::map<std::string, Box> m_placeholders;
    int m_lastDrawCount = 0;
};
