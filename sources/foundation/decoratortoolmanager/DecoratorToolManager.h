#pragma once

#include "projectfileio/metadata/DBAccessor.h"
#include "statesync/StateRecords.h"
#include "utilities/FrameThread.h"

#include <glm/vec4.hpp>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

class BaseProject;
class GeometryRenderer;
class IProjectHost;
class IProjectSharing;

// The arrow and box decorations of one project. Positions in memory are
// project-local (physical units from the volume's centre); the database keeps them
// in voxels, divided by "voxelSize":
//   "experiment::arrowDecorations::id"  one arrow
//   "experiment::boxDecorations::id"    one box
//   "experiment::m_arrow_count", "m_next_arrow_id", "m_box_count", "m_next_box_id"
//                                       int32 counters, four raw bytes
// Every change is written through at once unless "demoMode" is on or the
// multiplayer client takes part in a session; after every change the whole list of
// the changed kind goes to the project's sharing, which mirrors it in the world
// state. Identifiers come from the counters and are never reused until a clear.
// The host edits the store from its own thread while the frame thread draws it:
// every operation holds the store's mutex, which is never held while the store calls
// out; a change made off the frame thread reaches the session with the next frame.
class DecoratorToolManager
{
public:
    using Arrow = StateSync::ArrowRecord;
    using Box = StateSync::BoxRecord;
    using ArrowList = std::vector<Arrow>;
    using BoxList = std::vector<Box>;

    DecoratorToolManager();
    ~DecoratorToolManager();

    // The application around the store: its sharing, its world state and whether a
    // session is active. Null leaves the store on its own.
    void InjectCore(IProjectHost* host);
    // Keeps the database and loads both lists from it, bringing records of the older
    // "arrows::" and "boxes::" forms (project-local positions) forward. A record too
    // short for its layout is logged and left where it is.
    void InjectDB(ProjectIO::DBAccessor db);

    // A new arrow from its tip a to its tail b, and a new box between two opposite
    // corners in any order.
    void PushArrow(glm::vec4 a, glm::vec4 b, float bRadius, glm::ivec4 color);
    void PushBox(glm::vec4 corner0, glm::vec4 corner1, float edgeRadius, glm::ivec4 color);

    // Marks the arrows whose shaft the point touches within their along-axis range,
    // and the boxes that contain the point; nothing is unmarked.
    void SelectArrow(glm::vec4 point);
    void SelectBox(glm::vec4 point);
    void UnselectAll();
    void DeleteSelectedArrows();
    void DeleteSelectedBoxes();
    // Removes every record of the kind and starts its identifiers again at 0. False
    // when the stored records could not be deleted.
    bool ClearArrows();
    bool ClearBoxes();

    ArrowList GetArrowContainer() const;
    BoxList GetBoxContainer() const;
    bool GetIsShowingDecorations() const { return m_showDecorations; }
    void SetIsShowingDecorations(bool show) { m_showDecorations = show; }

    // Once per frame: takes over lists that arrived through the world state, draws
    // (when shown) into the project's renderer and ends every selection.
    void Update(GeometryRenderer* renderer, BaseProject* project, float dt);

private:
    // Whether changes reach the database.
    bool ShouldPersist() const;
    glm::vec3 GetVoxelSize() const;
    IProjectSharing* GetSharing() const;
    void PutCounters(const char* countName, int32_t count, const char* nextName, int32_t next);
    // Holding the mutex: persist the counters of one kind.
    void SaveArrowCounters();
    void SaveBoxCounters();
    // Hand that kind's whole list to the session, or leave it to the next frame.
    void ShareArrows();
    void ShareBoxes();
    void PutArrow(const Arrow& arrow, const glm::vec3& voxelSize);
    void PutBox(const Box& box, const glm::vec3& voxelSize);
    void MigrateLegacyRecords(const glm::vec3& voxelSize);
    void TakeOverWorldState();
    void Draw(GeometryRenderer& renderer, float scale) const;
    void UnselectAllLocked();

    IProjectHost* m_host = nullptr;
    FrameThread m_frameThread;
    std::atomic<bool> m_arrowsDue{false};
    std::atomic<bool> m_boxesDue{false};
    // Guards the lists, the counters and the database handle.
    mutable std::mutex m_mutex;
    ProjectIO::DBAccessor m_db;
    ArrowList m_arrows;
    BoxList m_boxes;
    int32_t m_arrow_count = 0;
    int32_t m_box_count = 0;
    int32_t m_next_arrow_id = 0;
    int32_t m_next_box_id = 0;
    std::atomic<bool> m_showDecorations{true};
};
