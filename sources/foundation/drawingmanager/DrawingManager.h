#pragma once

#include "foundation/drawingmanager/DrawingNode.h"
#include "projectfileio/metadata/DBAccessor.h"

#include <glm/vec3.hpp>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class BaseProject;
class DrawingBrushRenderer;
class IProjectHost;

namespace TQ
{
class Camera;
class Texture;
} // namespace TQ

// The free-hand 3-D strokes drawn into one project, for every user of a session
// (one stroke list per user slot; slot 0 outside a session), with the per-hand brush
// settings of the drawing tool and the brush batches drawn in each eye.
//
// The local user's strokes are written under "experiment::drawings" while the
// multiplayer client is not active: i32 stroke count, per stroke i32 node count and
// its 50-byte nodes, positions in project coordinates. Strokes of other users arrive
// node by node through world-state item 526, whose list holds the last node of each
// user slot. Frame thread only.
class DrawingManager
{
public:
    using Stroke = std::vector<DrawingNode>;
    using StrokeList = std::vector<Stroke>;

    static constexpr int kSlotCount = 32;
    static constexpr int kPaletteSize = 8;
    static constexpr int kEraserColor = 7;
    // The database record name and the world-state slot of item 526.
    static constexpr const char* kRecordName = "drawings";
    static constexpr int kSharedSlot = 27;

    // One vertex of a brush batch as the GPU reads it: room coordinates and units.
    struct BrushVertex
    {
        glm::vec3 position{0.0f};
        float size = 0.0f;
        glm::vec3 orientation{0.0f};
        uint8_t color[4] = {0, 0, 0, 255};
    };
    static_assert(sizeof(BrushVertex) == 32, "the brush shader reads 32-byte vertices");

    struct Batch
    {
        std::vector<BrushVertex> vertices;
        std::vector<uint32_t> indices;
        int brushType = 0;
    };

    // The application around the store (null stands alone: no session, no current
    // project check, no GPU objects).
    explicit DrawingManager(IProjectHost* host);
    ~DrawingManager();
    DrawingManager(const DrawingManager&) = delete;
    DrawingManager& operator=(const DrawingManager&) = delete;

    // Keeps the database and loads the local strokes into slot 0. A damaged value
    // keeps the strokes read before the damage (logged).
    void InjectDB(ProjectIO::DBAccessor db);

    void AddStroke(const Stroke& stroke);
    // An index outside the local list is ignored.
    void EraseStroke(int index);
    void UndoStroke();
    void RedoStroke();
    void ClearAllStrokes(bool doNotSave);

    const StrokeList& GetLocalStrokes() const;
    const StrokeList& GetSlotStrokes(int slot) const;
    const StrokeList& GetUndoStrokes() const { return m_undo; }

    // Per-hand settings, chosen by the tool's hand flag.
    int GetBrushType(bool hand) const { return m_brushType[Hand(hand)]; }
    void SetBrushType(int type, bool hand) { m_brushType[Hand(hand)] = type; }
    int GetColorIndex(bool hand) const { return m_colorIndex[Hand(hand)]; }
    void SetColorIndex(int index, bool hand) { m_colorIndex[Hand(hand)] = index; }
    // Wraps the index into the palette (past the end to 0, below 0 to the last) and
    // makes it the hand's active colour.
    void CycleColorIndex(int index, bool hand);
    int GetChosenColorIndex(bool hand) const { return m_chosenColorIndex[Hand(hand)]; }
    void SetChosenColorIndex(int index, bool hand) { m_chosenColorIndex[Hand(hand)] = index; }
    glm::ivec3 GetBrushColor(bool hand) const;
    // The active colour's 1x1 texture; null without a graphics context.
    std::shared_ptr<TQ::Texture> GetBrushTexture(bool hand);
    static glm::ivec3 PaletteColor(int index);

    // Menu refresh flags of the two hands' menus.
    std::array<uint8_t, 2> GetBrushState() const { return m_brushState; }
    void SetBrushState(uint8_t first, uint8_t second) { m_brushState = {first, second}; }

    // This frame's brush batches.
    void DrawSegment(const glm::vec3& position, float size, const glm::ivec3& color, const glm::vec3& orientation);
    void CloseBatch();
    void AddBatchBrushType(int brushType);
    void BeginFrame();
    const std::vector<Batch>& GetBatches() const { return m_batches; }
    int GetBatchCount() const { return m_batchCount; }

    // Once per frame with the project that owns the store: follows the peers' nodes
    // and fills this frame's batches from every slot's strokes.
    void Update(float dt, BaseProject* project);
    // Draws the batches in one eye's scene pass.
    void NonGUIDraw(const TQ::Camera* camera);
    void ClearState();

private:
    static size_t Hand(bool hand) { return hand ? 1 : 0; }
    // The local user's slot: the user id raised to at least 0.
    int OwnSlot() const;
    int UserId() const;
    bool IsConnected() const;
    bool IsClientActive() const;
    void WriteStrokes(int slot);
    void ReadStrokes();
    void ClearSlots();
    void TakeOverRemoteNodes();
    void ApplyRemoteNode(int slot, const DrawingNode& node);
    void FillBatches(const BaseProject& project);

    IProjectHost* m_host = nullptr;
    ProjectIO::DBAccessor m_db;
    std::array<StrokeList, kSlotCount> m_slots;
    StrokeList m_undo;
    std::array<DrawingNode, kSlotCount> m_lastSeen;
    std::array<int, 2> m_brushType{1, 1};
    std::array<int, 2> m_colorIndex{0, 0};
    std::array<int, 2> m_chosenColorIndex{0, 0};
    std::array<uint8_t, 2> m_brushState{0, 0};
    std::vector<Batch> m_batches;
    int m_batchCount = 0;
    // Set by Update, cleared by BeginFrame: batches of a frame that was never drawn
    // are dropped before the next frame fills its own.
    bool m_batchesFilled = false;
    bool m_loggedDamagedShare = false;
    std::unique_ptr<DrawingBrushRenderer> m_renderer;
};
