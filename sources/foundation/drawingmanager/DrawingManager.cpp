#include "foundation/drawingmanager/DrawingManager.h"

#include "foundation/drawingmanager/DrawingBrushRenderer.h"
#include "projects/BaseProject.h"
#include "projects/IProjectHost.h"
#include "projects/ITransformation.h"
#include "statesync/WorldState.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqfilesystem/MemoryFileNoCopy.h"

#include <glm/geometric.hpp>
#include <glm/mat3x3.hpp>
#include <glm/mat4x4.hpp>

#include <algorithm>
#include <cstring>
#include <exception>

namespace
{
constexpr int kConnected = 2;
constexpr int kNarrationPlaying = 2;
constexpr size_t kNodeBytes = 50;

constexpr glm::ivec3 kPalette[DrawingManager::kPaletteSize] = {
    {255, 0, 15}, {255, 127, 0}, {255, 240, 15}, {0, 240, 15}, {0, 255, 255}, {0, 0, 255}, {139, 0, 139}, {255, 255, 255},
};

uint8_t ColorByte(float value)
{
    return uint8_t(std::clamp(value, 0.0f, 255.0f));
}

TQ::FileHandle View(const std::string& bytes)
{
    static const char kNothing = 0;
    return TQ::FileHandle(
        std::make_shared<TQ::MemoryFileNoCopy>(bytes.empty() ? &kNothing : bytes.data(), bytes.size()), {});
}
} // namespace

DrawingManager::DrawingManager(IProjectHost* host) : m_host(host)
{
    if (m_host && m_host->HasGraphics())
        m_renderer = std::make_unique<DrawingBrushRenderer>();
}

DrawingManager::~DrawingManager()
{
    ClearState();
}

void DrawingManager::ClearState()
{
    ClearSlots();
    m_undo.clear();
    m_batches.clear();
    m_batchCount = 0;
    m_renderer.reset();
}

int DrawingManager::UserId() const
{
    return m_host ? m_host->GetClientUserId() : -1;
}

int DrawingManager::OwnSlot() const
{
    const int id = UserId();
    return id >= 0 && id < kSlotCount ? id : 0;
}

bool DrawingManager::IsConnected() const
{
    return m_host && m_host->GetClientState() == kConnected;
}

bool DrawingManager::IsClientActive() const
{
    return m_host && m_host->IsClientActive();
}

const DrawingManager::StrokeList& DrawingManager::GetLocalStrokes() const
{
    return m_slots[size_t(OwnSlot())];
}

const DrawingManager::StrokeList& DrawingManager::GetSlotStrokes(int slot) const
{
    static const StrokeList kNone;
    return slot >= 0 && slot < kSlotCount ? m_slots[size_t(slot)] : kNone;
}

void DrawingManager::ClearSlots()
{
    for (StrokeList& strokes : m_slots)
        strokes.clear();
}

// Persistence.

void DrawingManager::WriteStrokes(int slot)
{
    std::string key;
    if (!m_db.IsOpen() || !m_db.MakeKey(kRecordName, key))
        return;
    std::vector<std::vector<StateSync::DrawingNodeRecord>> records;
    records.reserve(m_slots[size_t(slot)].size());
    for (const Stroke& stroke : m_slots[size_t(slot)])
    {
        std::vector<StateSync::DrawingNodeRecord>& nodes = records.emplace_back();
        nodes.reserve(stroke.size());
        for (const DrawingNode& node : stroke)
            nodes.push_back(node.ToRecord());
    }
    if (!m_db.Write(key, records))
        LogMessage(2, "The drawings could not be written to the project database");
}

void DrawingManager::ReadStrokes()
{
    std::string key;
    std::string bytes;
    if (!m_db.IsOpen() || !m_db.MakeKey(kRecordName, key) || !m_db.Get(key, &bytes))
        return;
    TQ::FileHandle file = View(bytes);
    StrokeList& strokes = m_slots[0];
    try
    {
        const int32_t count = TQSerialisation::ReadCount(file);
        for (int32_t i = 0; i < count; ++i)
        {
            std::vector<StateSync::DrawingNodeRecord> records;
            TQSerialisation::Deserialise(file, records);
            Stroke& stroke = strokes.emplace_back();
            stroke.reserve(records.size());
            for (const StateSync::DrawingNodeRecord& record : records)
                stroke.push_back(DrawingNode::FromRecord(record));
        }
    }
    catch (const std::exception& e)
    {
        LogMessage(2, "The stored drawings are damaged after %zu strokes (%s); those strokes are loaded",
                   strokes.size(), e.what());
    }
}

void DrawingManager::InjectDB(ProjectIO::DBAccessor db)
{
    m_db = db;
    ClearAllStrokes(true);
    m_undo.clear();
    ReadStrokes();
}

// Local strokes.

void DrawingManager::AddStroke(const Stroke& stroke)
{
    if (IsConnected())
    {
        m_slots[size_t(OwnSlot())].push_back(stroke);
        return;
    }
    m_slots[0].push_back(stroke);
    if (!IsClientActive())
        WriteStrokes(0);
}

void DrawingManager::EraseStroke(int index)
{
    const int slot = OwnSlot();
    StrokeList& strokes = m_slots[size_t(slot)];
    if (index < 0 || size_t(index) >= strokes.size())
        return;
    strokes.erase(strokes.begin() + index);
    if (!IsClientActive())
        WriteStrokes(slot);
}

void DrawingManager::UndoStroke()
{
    const int slot = OwnSlot();
    StrokeList& strokes = m_slots[size_t(slot)];
    if (strokes.empty() && !m_undo.empty())
    {
        // The whole set a clear removed comes back in one step.
        strokes = m_undo;
        m_undo.clear();
    }
    else if (!strokes.empty())
    {
        m_undo.push_back(std::move(strokes.back()));
        strokes.pop_back();
    }
    if (!IsClientActive())
        WriteStrokes(slot);
}

void DrawingManager::RedoStroke()
{
    const int slot = OwnSlot();
    StrokeList& strokes = m_slots[size_t(slot)];
    if (strokes.empty() && !m_undo.empty())
    {
        strokes = m_undo;
        m_undo.clear();
    }
    else if (!m_undo.empty())
    {
        strokes.push_back(std::move(m_undo.back()));
        m_undo.pop_back();
    }
    if (!IsClientActive())
        WriteStrokes(slot);
}

void DrawingManager::ClearAllStrokes(bool doNotSave)
{
    if (UserId() == -1)
    {
        m_undo = m_slots[0];
        ClearSlots();
        if (!IsClientActive() && !doNotSave)
            WriteStrokes(0);
        return;
    }
    m_slots[size_t(OwnSlot())].clear();
    DrawingNode clear;
    clear.command = DrawingNode::Clear;
    if (IProjectSharing* sharing = m_host ? m_host->GetSharing() : nullptr)
        sharing->UpdateDrawingPoints(clear.ToRecord());
}

// Per-hand settings.

void DrawingManager::CycleColorIndex(int index, bool hand)
{
    if (index >= kPaletteSize)
        index = 0;
    else if (index < 0)
        index = kPaletteSize - 1;
    m_colorIndex[Hand(hand)] = index;
}

glm::ivec3 DrawingManager::PaletteColor(int index)
{
    return kPalette[std::clamp(index, 0, kPaletteSize - 1)];
}

glm::ivec3 DrawingManager::GetBrushColor(bool hand) const
{
    return PaletteColor(GetColorIndex(hand));
}

std::shared_ptr<TQ::Texture> DrawingManager::GetBrushTexture(bool hand)
{
    return m_renderer ? m_renderer->GetPaletteTexture(std::clamp(GetColorIndex(hand), 0, kPaletteSize - 1)) : nullptr;
}

// Batches.

void DrawingManager::DrawSegment(const glm::vec3& position, float size, const glm::ivec3& color,
                                 const glm::vec3& orientation)
{
    if (size_t(m_batchCount) >= m_batches.size())
        m_batches.resize(size_t(m_batchCount) + 1);
    BrushVertex vertex;
    vertex.position = position;
    vertex.size = size;
    vertex.orientation = orientation;
    vertex.color[0] = uint8_t(std::clamp(color.r, 0, 255));
    vertex.color[1] = uint8_t(std::clamp(color.g, 0, 255));
    vertex.color[2] = uint8_t(std::clamp(color.b, 0, 255));
    vertex.color[3] = 255;
    m_batches[size_t(m_batchCount)].vertices.push_back(vertex);
}

void DrawingManager::CloseBatch()
{
    if (size_t(m_batchCount) >= m_batches.size())
        return;
    Batch& batch = m_batches[size_t(m_batchCount)];
    batch.indices.resize(batch.vertices.size());
    for (size_t i = 0; i < batch.indices.size(); ++i)
        batch.indices[i] = uint32_t(i);
    ++m_batchCount;
}

void DrawingManager::AddBatchBrushType(int brushType)
{
    if (m_batchCount > 0)
        m_batches[size_t(m_batchCount - 1)].brushType = brushType;
}

void DrawingManager::BeginFrame()
{
    for (Batch& batch : m_batches)
    {
        batch.vertices.clear();
        batch.indices.clear();
        batch.brushType = 0;
    }
    m_batchCount = 0;
    m_batchesFilled = false;
}

// The frame.

void DrawingManager::Update(float /*dt*/, BaseProject* project)
{
    if (m_batchesFilled)
        BeginFrame();
    const bool hasCurrentProject = m_host ? m_host->GetToolProject() != nullptr : project != nullptr;
    if (!hasCurrentProject)
    {
        ClearSlots();
        return;
    }
    if (IsConnected() || (m_host && m_host->GetNarrationState() == kNarrationPlaying))
        TakeOverRemoteNodes();
    if (project)
        FillBatches(*project);
    m_batchesFilled = true;
}

void DrawingManager::TakeOverRemoteNodes()
{
    StateSync::WorldState* world = m_host ? m_host->GetWorldState() : nullptr;
    if (!world)
        return;
    // The list is a count and at most one node per user slot; anything else is not
    // a list this store can follow.
    const std::string bytes = world->m_dynamicState.GetSlotBytes(kSharedSlot);
    int32_t count = -1;
    if (bytes.size() >= sizeof(count))
        std::memcpy(&count, bytes.data(), sizeof(count));
    if (count < 0 || count > kSlotCount || bytes.size() != sizeof(count) + size_t(count) * kNodeBytes)
    {
        if (!m_loggedDamagedShare)
            LogMessage(2, "The shared drawing nodes are malformed (%zu bytes); they are ignored", bytes.size());
        m_loggedDamagedShare = true;
        return;
    }
    std::vector<StateSync::DrawingNodeRecord> records;
    try
    {
        TQSerialisation::Deserialise(View(bytes), records);
    }
    catch (const std::exception&)
    {
        return;
    }
    const int own = UserId();
    const bool connected = IsConnected();
    const uint32_t occupied = m_host->GetClientSlots();
    for (int i = 0; i < int(records.size()); ++i)
    {
        const DrawingNode node = DrawingNode::FromRecord(records[size_t(i)]);
        DrawingNode& last = m_lastSeen[size_t(i)];
        if (node.command == DrawingNode::None || (node.position == last.position && node.command == last.command))
            continue;
        last = node;
        if (i == own || (connected && (occupied & (1u << i)) == 0))
            continue;
        ApplyRemoteNode(i, node);
    }
}

void DrawingManager::ApplyRemoteNode(int slot, const DrawingNode& node)
{
    StrokeList& strokes = m_slots[size_t(slot)];
    switch (node.command)
    {
    case DrawingNode::Add:
        if (strokes.empty() || strokes.back().empty() || strokes.back().back().strokeId != node.strokeId)
            strokes.push_back({node});
        else
            strokes.back().push_back(node);
        break;
    case DrawingNode::Erase:
        std::erase_if(strokes, [&node](const Stroke& stroke) {
            return std::any_of(stroke.begin(), stroke.end(), [&node](const DrawingNode& point) {
                return glm::distance(point.position, node.position) < node.size;
            });
        });
        break;
    case DrawingNode::Clear:
        strokes.clear();
        break;
    default:
        break;
    }
}

void DrawingManager::FillBatches(const BaseProject& project)
{
    const ITransformation* transformation = project.GetTransformation();
    const glm::mat4 m = transformation ? transformation->GetCorrectedTransform() : glm::mat4(1.0f);
    const float scale = transformation ? transformation->GetScale() : 1.0f;
    const glm::mat3 rotation(m);
    for (const StrokeList& strokes : m_slots)
        for (const Stroke& stroke : strokes)
        {
            if (stroke.empty())
                continue;
            for (const DrawingNode& node : stroke)
                DrawSegment(glm::vec3(m * glm::vec4(node.position, 1.0f)), scale * node.size,
                            glm::ivec3(ColorByte(node.color.r), ColorByte(node.color.g), ColorByte(node.color.b)),
                            rotation * node.orientation);
            CloseBatch();
            AddBatchBrushType(stroke.front().brushType);
        }
}

void DrawingManager::NonGUIDraw(const TQ::Camera* camera)
{
    // Without strokes the brush program is not even asked for.
    if (m_renderer && camera && m_batchCount > 0)
        m_renderer->Draw(*camera, m_batches, m_batchCount);
}
