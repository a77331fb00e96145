#include "projects/CountingPointSlot.h"

#include "foundation/countingpointmanager/CountProofreader.h"
#include "projectfileio/metadata/ColorPoint.h"
#include "projects/BaseProject.h"
#include "projects/ITransformation.h"
#include "statesync/GlobalState.h"
#include "statesync/WorldState.h"

#include <cstddef>
#include <cstring>

namespace
{
// The world-state slots of items 506 (points) and 507 (points per class).
constexpr int kPointSlot = 7;
constexpr int kCountSlot = 8;

CountProofreader* ProofreaderOf(BaseProject* project)
{
    return project ? project->GetCountProofreader().get() : nullptr;
}
} // namespace

CountingPointSlot::CountingPointSlot(std::shared_ptr<CountingPointManager> store,
                                     std::shared_ptr<CountProofreader> proofreader, BaseProject& project)
    : m_store(std::move(store)), m_proofreader(std::move(proofreader)), m_project(project)
{
    m_store->InjectCore(this);
}

CountingPointSlot::~CountingPointSlot()
{
    m_store->InjectCore(nullptr);
}

void CountingPointSlot::InjectDB(ProjectIO::DBAccessor& db)
{
    m_store->InjectDB(db);
}

void CountingPointSlot::Update(float seconds, GeometryRenderer& front, BaseProject& /*project*/)
{
    IProjectHost* host = m_project.GetHost();
    ITextLineSink* room = host ? host->GetRoomTextLines() : nullptr;
    m_store->Update(seconds, &front, room);
    if (m_store->GetState() == 1)
        m_proofreader->UpdateHUD(seconds, &front, room, this, m_store->GetState());
}

bool CountingPointSlot::IsClientActive() const
{
    return m_project.GetHost() && m_project.GetHost()->IsClientActive();
}

void CountingPointSlot::ShareCountingPoints(const std::vector<CountingPointManager::ColorPoint>& points)
{
    IProjectSharing* sharing = m_project.GetHost() ? m_project.GetHost()->GetSharing() : nullptr;
    if (!sharing)
        return;
    std::vector<ProjectIO::ColorPoint> records;
    records.reserve(points.size());
    for (const auto& point : points)
        records.push_back({point.position, point.color, static_cast<int32_t>(point.uniqueID)});
    sharing->UpdateCountingPoints(records);
}

void CountingPointSlot::ShareCountMap(const std::map<int, int>& counts)
{
    if (IProjectSharing* sharing = m_project.GetHost() ? m_project.GetHost()->GetSharing() : nullptr)
        sharing->UpdateCountingPointColorMap(counts);
}

void CountingPointSlot::ShareUniqueID(int32_t nextID)
{
    if (IProjectSharing* sharing = m_project.GetHost() ? m_project.GetHost()->GetSharing() : nullptr)
        sharing->UpdateCountingPointUniqueID(nextID);
}

bool CountingPointSlot::GetChangedSharedCounts(std::string& points, std::string& counts, int32_t& nextID) const
{
    const StateSync::WorldState* state = m_project.GetHost() ? m_project.GetHost()->GetWorldState() : nullptr;
    if (!state || !state->m_hasChanged)
        return false;
    points = state->m_dynamicState.GetSlotBytes(kPointSlot);
    counts = state->m_dynamicState.GetSlotBytes(kCountSlot);
    std::memcpy(&nextID, state->GetGlobalBytes() + offsetof(StateSync::GlobalState, countingPointUniqueID),
                sizeof(nextID));
    return true;
}

CountProofreader* CountingPointSlot::GetCurrentProofreader()
{
    IProjectHost* host = m_project.GetHost();
    if (CountProofreader* current = ProofreaderOf(host ? host->GetToolProject() : nullptr))
        return current;
    return m_proofreader.get();
}

CountProofreader* CountingPointSlot::GetMainProofreader()
{
    IProjectHost* host = m_project.GetHost();
    if (CountProofreader* main = ProofreaderOf(host ? host->GetMainProject() : nullptr))
        return main;
    return m_proofreader.get();
}

ICountRegionBox* CountingPointSlot::GetRegionBox()
{
    return m_project.GetCountRegionBox();
}

bool CountingPointSlot::GetDataBoundingBox(glm::vec3& corner0, glm::vec3& corner1) const
{
    const ITransformation* transformation = m_project.GetTransformation();
    if (!transformation)
        return false;
    const auto box = transformation->GetBoundingBox();
    corner0 = box.min;
    corner1 = box.max;
    return true;
}

void CountingPointSlot::ShowOnlyBox(const glm::vec3& min, const glm::vec3& max)
{
    m_project.ShowOnlyBox(min, max);
}

void CountingPointSlot::ShowWholeVolume()
{
    m_project.ShowWholeVolume();
}

void CountProofreaderSlot::InjectDB(ProjectIO::DBAccessor& db)
{
    m_proofreader->InjectDB(db);
}
