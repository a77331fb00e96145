#include "foundation/decoratortoolmanager/DecoratorToolManager.h"

#include "configsettings/ConfigManager.h"
#include "projects/IProjectHost.h"
#include "tqframework/logging/Logging.h"

#include <glm/common.hpp>
#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>
#include <utility>

namespace
{
using Arrow = DecoratorToolManager::Arrow;
using Box = DecoratorToolManager::Box;

constexpr char kArrowPrefix[] = "arrowDecorations::";
constexpr char kBoxPrefix[] = "boxDecorations::";
constexpr char kLegacyArrowPrefix[] = "arrows::";
constexpr char kLegacyBoxPrefix[] = "boxes::";
constexpr char kArrowCount[] = "m_arrow_count";
constexpr char kNextArrowId[] = "m_next_arrow_id";
constexpr char kBoxCount[] = "m_box_count";
constexpr char kNextBoxId[] = "m_next_box_id";

const glm::ivec4 kWhite(255, 255, 255, 255);

// x, y and z scaled component-wise, w set to 1: between project units and voxels.
glm::vec4 Scaled(const glm::vec4& point, const glm::vec3& factor)
{
    return glm::vec4(glm::vec3(point) * factor, 1.0f);
}

float ArrowLength(const Arrow& arrow)
{
    return glm::distance(glm::vec3(arrow.a), glm::vec3(arrow.b));
}

Arrow ScaledArrow(Arrow arrow, const glm::vec3& factor)
{
    arrow.a = Scaled(arrow.a, factor);
    arrow.b = Scaled(arrow.b, factor);
    arrow.length = ArrowLength(arrow);
    arrow.isSelected = false;
    return arrow;
}

Box ScaledBox(Box box, const glm::vec3& factor)
{
    box.min = Scaled(box.min, factor);
    box.max = Scaled(box.max, factor);
    box.isSelected = false;
    return box;
}

// One decoded record under a full key prefix, with the rest of its key.
template <typename Record>
struct StoredRecord
{
    std::string name;
    Record record;
};

// Every non-empty record under "experiment::prefix", in key order. A record too
// short for its layout is logged and left out; the names of the empty ones are
// collected into empties when asked for.
template <typename Record>
std::vector<StoredRecord<Record>> ReadRecords(const ProjectIO::DBAccessor& db, const std::string& prefix,
                                              std::vector<std::string>* empties = nullptr)
{
    std::vector<StoredRecord<Record>> records;
    std::string fullPrefix;
    if (!db.MakeKey(prefix, fullPrefix))
        return records;
    const size_t experimentLength = fullPrefix.size() - prefix.size();
    db.ForEachWithPrefix(fullPrefix, [&](const std::string& key, const char* bytes, size_t size) {
        std::string name = key.substr(experimentLength);
        if (size == 0)
        {
            if (empties)
                empties->push_back(std::move(name));
            return;
        }
        Record record{};
        try
        {
            ProjectIO::DBValueCodec::Decode(bytes, size, record);
        }
        catch (const std::exception& e)
        {
            LogMessage(2, "Decoration record \"%s\" is damaged (%s); it is not loaded", key.c_str(), e.what());
            return;
        }
        records.push_back({std::move(name), record});
    });
    return records;
}

// Writes the older records under the current names in voxel units and removes
// them; a damaged one stays where it is.
template <typename Record, typename Scale>
void Migrate(ProjectIO::DBAccessor& db, const std::string& legacyPrefix, const std::string& prefix, Scale scale)
{
    std::vector<std::string> empties;
    const std::vector<StoredRecord<Record>> legacy = ReadRecords<Record>(db, legacyPrefix, &empties);
    if (legacy.empty())
        return;
    for (const StoredRecord<Record>& stored : legacy)
    {
        std::string key;
        if (db.MakeKey(prefix + std::to_string(stored.record.id), key))
            db.Write(key, scale(stored.record));
        db.Delete(stored.name);
    }
    for (const std::string& name : empties)
        db.Delete(name);
}
// Removes the selected records in place, each one's stored record too when a
// database is given; the count follows.
template <typename Record>
void EraseSelected(std::vector<Record>& list, int32_t& count, ProjectIO::DBAccessor* db, const std::string& prefix)
{
    std::erase_if(list, [&](const Record& record) {
        if (!record.isSelected)
            return false;
        --count;
        if (db)
            db->Delete(prefix + std::to_string(record.id));
        return true;
    });
}
} // namespace

DecoratorToolManager::DecoratorToolManager() = default;

DecoratorToolManager::~DecoratorToolManager() = default;

void DecoratorToolManager::InjectCore(IProjectHost* host)
{
    m_host = host;
}

bool DecoratorToolManager::ShouldPersist() const
{
    return m_db.IsOpen() && !ConfigManager::GetBoolVariable("demoMode") && !(m_host && m_host->IsClientActive());
}

glm::vec3 DecoratorToolManager::GetVoxelSize() const
{
    return m_db.Read("voxelSize", glm::vec3(1.0f));
}

void DecoratorToolManager::InjectDB(ProjectIO::DBAccessor db)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_arrows.clear();
    m_boxes.clear();
    m_db = std::move(db);
    if (!m_db.IsOpen())
        return;
    const int32_t arrowCount = m_db.GetInt(kArrowCount, 0);
    const int32_t boxCount = m_db.GetInt(kBoxCount, 0);
    const int32_t nextArrowId = m_db.GetInt(kNextArrowId, 0);
    const int32_t nextBoxId = m_db.GetInt(kNextBoxId, 0);
    const glm::vec3 voxelSize = GetVoxelSize();

    MigrateLegacyRecords(voxelSize);
    ArrowList arrows;
    for (const StoredRecord<Arrow>& stored : ReadRecords<Arrow>(m_db, kArrowPrefix))
        arrows.push_back(ScaledArrow(stored.record, voxelSize));
    BoxList boxes;
    for (const StoredRecord<Box>& stored : ReadRecords<Box>(m_db, kBoxPrefix))
        boxes.push_back(ScaledBox(stored.record, voxelSize));

    m_arrows = std::move(arrows);
    m_boxes = std::move(boxes);
    m_arrow_count = arrowCount;
    m_box_count = boxCount;
    m_next_arrow_id = nextArrowId;
    m_next_box_id = nextBoxId;
}

void DecoratorToolManager::MigrateLegacyRecords(const glm::vec3& voxelSize)
{
    const glm::vec3 toVoxels = 1.0f / voxelSize;
    // Older records keep project units; their length is carried over as stored.
    Migrate<Arrow>(m_db, kLegacyArrowPrefix, kArrowPrefix, [&](Arrow arrow) {
        arrow.a = Scaled(arrow.a, toVoxels);
        arrow.b = Scaled(arrow.b, toVoxels);
        return arrow;
    });
    Migrate<Box>(m_db, kLegacyBoxPrefix, kBoxPrefix, [&](const Box& box) { return ScaledBox(box, toVoxels); });
}

void DecoratorToolManager::PutArrow(const Arrow& arrow, const glm::vec3& voxelSize)
{
    std::string key;
    if (m_db.MakeKey(kArrowPrefix + std::to_string(arrow.id), key))
        m_db.Write(key, ScaledArrow(arrow, 1.0f / voxelSize));
}

void DecoratorToolManager::PutBox(const Box& box, const glm::vec3& voxelSize)
{
    std::string key;
    if (m_db.MakeKey(kBoxPrefix + std::to_string(box.id), key))
        m_db.Write(key, ScaledBox(box, 1.0f / voxelSize));
}

IProjectSharing* DecoratorToolManager::GetSharing() const
{
    return m_host ? m_host->GetSharing() : nullptr;
}

void DecoratorToolManager::PutCounters(const char* countName, int32_t count, const char* nextName, int32_t next)
{
    if (!ShouldPersist())
        return;
    m_db.PutInt(countName, count);
    m_db.PutInt(nextName, next);
}

void DecoratorToolManager::SaveArrowCounters()
{
    PutCounters(kArrowCount, m_arrow_count, kNextArrowId, m_next_arrow_id);
}

void DecoratorToolManager::SaveBoxCounters()
{
    PutCounters(kBoxCount, m_box_count, kNextBoxId, m_next_box_id);
}

void DecoratorToolManager::ShareArrows()
{
    IProjectSharing* sharing = GetSharing();
    if (!sharing)
        return;
    // The session and the world state belong to the frame.
    if (!m_frameThread.IsCurrent())
    {
        m_arrowsDue = true;
        return;
    }
    sharing->UpdateArrowDecorations(GetArrowContainer());
}

void DecoratorToolManager::ShareBoxes()
{
    IProjectSharing* sharing = GetSharing();
    if (!sharing)
        return;
    if (!m_frameThread.IsCurrent())
    {
        m_boxesDue = true;
        return;
    }
    sharing->UpdateBoxDecorations(GetBoxContainer());
}

DecoratorToolManager::ArrowList DecoratorToolManager::GetArrowContainer() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_arrows;
}

DecoratorToolManager::BoxList DecoratorToolManager::GetBoxContainer() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_boxes;
}

void DecoratorToolManager::PushArrow(glm::vec4 a, glm::vec4 b, float bRadius, glm::ivec4 color)
{
    Arrow arrow;
    arrow.a = a;
    arrow.b = b;
    arrow.threshold_along = glm::vec2(0.0f, 1.0f);
    arrow.color = color;
    arrow.alternativeColor = kWhite;
    arrow.length = ArrowLength(arrow);
    arrow.aRadius = 0.001f;
    arrow.bRadius = bRadius;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        arrow.id = m_next_arrow_id++;
        ++m_arrow_count;
        m_arrows.push_back(arrow);
        if (ShouldPersist())
            PutArrow(arrow, GetVoxelSize());
        SaveArrowCounters();
    }
    ShareArrows();
}

void DecoratorToolManager::PushBox(glm::vec4 corner0, glm::vec4 corner1, float edgeRadius, glm::ivec4 color)
{
    Box box;
    box.min = glm::vec4(glm::min(glm::vec3(corner0), glm::vec3(corner1)), 1.0f);
    box.max = glm::vec4(glm::max(glm::vec3(corner0), glm::vec3(corner1)), 1.0f);
    box.color = color;
    box.alternativeColor = kWhite;
    box.edgeRadius = edgeRadius;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        box.id = m_next_box_id++;
        ++m_box_count;
        m_boxes.push_back(box);
        if (ShouldPersist())
            PutBox(box, GetVoxelSize());
        SaveBoxCounters();
    }
    ShareBoxes();
}

void DecoratorToolManager::SelectArrow(glm::vec4 point)
{
    const glm::vec3 p(point);
    std::lock_guard<std::mutex> lock(m_mutex);
    for (Arrow& arrow : m_arrows)
    {
        const glm::vec3 a(arrow.a);
        const glm::vec3 b(arrow.b);
        // A tip on its tail has no axis to measure along.
        if (!(arrow.length > 0.0f) || !std::isfinite(arrow.length))
            continue;
        const float t = glm::dot(a - b, a - p) / (arrow.length * arrow.length);
        if (!(t >= arrow.threshold_along.x && t <= arrow.threshold_along.y))
            continue;
        const float distance = glm::length(glm::cross(b - a, p - a)) / arrow.length;
        if (distance <= arrow.bRadius)
            arrow.isSelected = true;
    }
}

void DecoratorToolManager::SelectBox(glm::vec4 point)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (Box& box : m_boxes)
        if (point.x >= box.min.x && point.x <= box.max.x && point.y >= box.min.y && point.y <= box.max.y &&
            point.z >= box.min.z && point.z <= box.max.z)
            box.isSelected = true;
}

void DecoratorToolManager::UnselectAll()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    UnselectAllLocked();
}

void DecoratorToolManager::UnselectAllLocked()
{
    for (Arrow& arrow : m_arrows)
        arrow.isSelected = false;
    for (Box& box : m_boxes)
        box.isSelected = false;
}

void DecoratorToolManager::DeleteSelectedArrows()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        EraseSelected(m_arrows, m_arrow_count, ShouldPersist() ? &m_db : nullptr, kArrowPrefix);
        SaveArrowCounters();
    }
    ShareArrows();
}

void DecoratorToolManager::DeleteSelectedBoxes()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        EraseSelected(m_boxes, m_box_count, ShouldPersist() ? &m_db : nullptr, kBoxPrefix);
        SaveBoxCounters();
    }
    ShareBoxes();
}

bool DecoratorToolManager::ClearArrows()
{
    bool deleted = true;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_arrows.clear();
        m_arrow_count = 0;
        m_next_arrow_id = 0;
        SaveArrowCounters();
        deleted = !ShouldPersist() || m_db.DeleteAll(kArrowPrefix);
    }
    ShareArrows();
    return deleted;
}

bool DecoratorToolManager::ClearBoxes()
{
    bool deleted = true;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_boxes.clear();
        m_box_count = 0;
        m_next_box_id = 0;
        SaveBoxCounters();
        deleted = !ShouldPersist() || m_db.DeleteAll(kBoxPrefix);
    }
    ShareBoxes();
    return deleted;
}
