#pragma once

#include "projectfileio/metadata/DBAccessor.h"
#include "statesync/StateRecords.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class BaseProject;
class GeometryRenderer;
class ILabelTextureFactory;
class IProjectHost;
class ITransformation;

namespace TQ
{
class Texture;
}

// The project's text labels and their placed instances. The label texts belong to
// the project container ("experiment::labels::<time>"); this store renders each text
// once and keeps the instances: copies of a text pinned at a point of the data with
// a size. In memory positions are project-local; the database keeps them in voxels:
//   "experiment::labelInstancesScaled::<text><x>_<y>_<z>_scale:<s>"  one instance
//   "experiment::labelInstances::<text><x>_<y>_<z>"                  older, no scale
// Keys are rebuilt from records and never parsed. Every change is written through at
// once unless "demoMode" is on or the multiplayer client takes part in a session;
// after every change the whole list goes to the session (item 527) and the
// world-state key frame under the time cursor is recorded again.
class LabelManager
{
public:
    // One placed label: position, text and (value) its size factor.
    using PlacedLabelInfo = StateSync::PlacedLabel;

    // A label text rendered once, with its size in pixels.
    struct RenderedLabel
    {
        std::shared_ptr<TQ::Texture> texture;
        glm::ivec2 size{0};
    };

    // The application around the store: its sharing, world state, key frames and
    // label textures. Null leaves the store on its own.
    explicit LabelManager(IProjectHost* host = nullptr);
    ~LabelManager();

    // Keeps the database and loads the label texts and the instances, bringing
    // older instances forward and deleting those whose text is no longer a label.
    // A record too short for its layout is logged and skipped.
    void InjectDB(ProjectIO::DBAccessor db);

    // Once per frame: takes over the list the world state holds, then (when
    // "showLabels" is on) draws every instance as a camera-facing billboard.
    void Update(BaseProject* project, GeometryRenderer* renderer, ILabelTextureFactory* factory);

    // Places label text labelIndex at a project-local position; an index outside the
    // label list adds nothing.
    void AddInstance(int labelIndex, glm::vec3 position, float scale);
    // Removes the first instance at exactly the record's position.
    void DeleteInstanceAt(PlacedLabelInfo label);
    // Moves an instance in memory while it is dragged; nothing is stored.
    void SetInstancePosition(PlacedLabelInfo* instance, glm::vec3 position);
    // Stores a dragged instance under the key of its new position.
    void CommitInstanceMove(PlacedLabelInfo* instance, glm::vec3 oldPosition);
    void ClearInstances();

    // The instance nearest to a room point, closer than 0.04 (the earlier one on a
    // tie); -1 or null when none. A pointer lasts until the list next changes.
    int FindNearestIndex(glm::vec3 roomPoint, const ITransformation& transformation) const;
    PlacedLabelInfo* FindNearestInstance(glm::vec3 roomPoint, const ITransformation& transformation);
    // The instance at a place of the list, or null past its end.
    PlacedLabelInfo* GetInstance(int index);
    std::vector<PlacedLabelInfo> GetInstances() const { return m_instances; }
    // Counts the times the list was rebuilt or lost an instance: a place in the list
    // taken under one revision names the same instance only while it lasts.
    uint64_t GetListRevision() const { return m_listRevision; }

    const std::vector<std::string>& GetLabelTexts() const { return m_labelTexts; }
    // The rendered label of text labelIndex; empty when there are no labels or the
    // index lies outside the list.
    RenderedLabel GetLabelTexture(int labelIndex);
    int NextLabelIndex(int index) const;
    int PreviousLabelIndex(int index) const;

    // "<n>" becomes a line break and carriage returns go.
    static std::string NormaliseText(const std::string& text);
    // The name part of an instance's record ("labelInstancesScaled::..."): the text,
    // then the position divided by the voxel size and the scale, each with six
    // decimals. Empty when the numbers do not print.
    static std::string InstanceName(const std::string& text, glm::vec3 voxelPosition, float scale);

private:
    bool ShouldPersist() const;
    glm::vec3 GetVoxelSize() const;
    ILabelTextureFactory* GetFactory() const;
    // Renders a normalised text and keeps it under that text.
    void RenderLabel(const std::string& text, ILabelTextureFactory* factory);
    void LoadLabelTexts();
    void MigrateLegacyInstances();
    void LoadInstances(const glm::vec3& voxelSize);
    void PutInstance(const PlacedLabelInfo& instance, const glm::vec3& voxelSize);
    void DeleteInstanceRecord(const PlacedLabelInfo& instance, glm::vec3 position, const glm::vec3& voxelSize);
    // The list to the session, then the key frame under the time cursor.
    void Share();
    void RecordKeyFrameState();
    void TakeOverWorldState();
    void Draw(BaseProject* project, GeometryRenderer& renderer, ILabelTextureFactory* factory);

    ProjectIO::DBAccessor m_db;
    IProjectHost* m_host = nullptr;
    std::vector<PlacedLabelInfo> m_instances;
    std::vector<std::string> m_labelTexts;
    std::map<std::string, RenderedLabel> m_labelTextures;
    uint64_t m_listRevision = 0;
};
