#include "foundation/oniontrackingmanager/OnionTrackingManager.h"

#include "configsettings/ConfigManager.h"
#include "foundation/oniontrackingmanager/IOnionTrackingHost.h"
#include "geometryrenderer/GeometryRenderer.h"
#include "interactiveobject/ObjectScene.h"
#include "statesync/DynamicStateBlock.h"
#include "statesync/GlobalState.h"
#include "statesync/WorldState.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqtextengine/ILabelTextureFactory.h"
#include "tqframework/tqtextengine/TextEngine.h"

#include <cctype>
#include <cstddef>
#include <cstring>
#include <exception>
#include <string>

namespace
{
using Series = OnionTrackingManager::OnionPointSeries;

// The world-state slot of item 524.
constexpr int kSeriesSlot = 25;
constexpr size_t kHashDigits = 64;
// A handle made from shared series answers within this radius.
constexpr float kSharedHandleRadius = 0.1f;

// The shared hash text when it is 64 hexadecimal digits, else empty: a peer's
// other bytes name no series set.
std::string SharedHash(const StateSync::WorldState& state)
{
    const char* text = state.GetGlobalBytes() + offsetof(StateSync::GlobalState, multiTrackingHash);
    if (strnlen(text, kHashDigits + 1) != kHashDigits)
        return {};
    for (size_t i = 0; i < kHashDigits; ++i)
        if (!std::isxdigit(static_cast<unsigned char>(text[i])))
            return {};
    return std::string(text, kHashDigits);
}

// The position of the latest frame not after the frame; the first position when
// every frame lies after it.
glm::vec3 PositionAtOrBefore(const Series& series, int frame)
{
    auto it = series.m_framePositions.upper_bound(frame);
    if (it == series.m_framePositions.begin())
        return it->second;
    return std::prev(it)->second;
}

void Place(InteractiveObject& handle, const glm::vec3& position)
{
    handle.m_position = position;
    handle.m_rotation = glm::mat4(1.0f);
}
} // namespace

void OnionTrackingManager::TakeOverWorldState(int frame)
{
    StateSync::WorldState* state = m_core ? m_core->GetWorldState() : nullptr;
    if (!state || !state->m_hasChanged || m_isDragging.first || m_isDragging.second)
        return;
    const std::string hash = SharedHash(*state);
    if (hash.empty() || hash == m_lastSeriesHash)
        return;
    // The hash is taken as seen either way, so that a damaged set is reported once.
    m_lastSeriesHash = hash;
    MultiTrackingPoints received;
    try
    {
        state->m_dynamicState.GetEntry(kSeriesSlot, received);
    }
    catch (const std::exception& e)
    {
        LogMessage(LogError, "The shared tracking series are damaged (%s); the current ones stay.", e.what());
        return;
    }
    // A count that runs on into the next slot's bytes is as wrong as a short one.
    TQ::FileHandle written = StateSync::DynamicStateBlock::NewBuffer();
    TQSerialisation::Serialise(written, received);
    if (written.GetSize() != state->m_dynamicState.GetSlotLength(kSeriesSlot))
    {
        LogMessage(LogError, "The shared tracking series announce %zu series in %zu bytes; the current ones stay.",
                   received.size(), state->m_dynamicState.GetSlotLength(kSeriesSlot));
        return;
    }

    for (const auto& entry : m_multiTrackingPoints)
        if (entry.second.m_grabHandle)
            m_objectScene->Remove(entry.second.m_grabHandle, kHandleKey);
    {
        std::lock_guard<std::mutex> lock(m_seriesMutex);
        m_multiTrackingPoints = std::move(received);
    }
    for (auto& [id, series] : m_multiTrackingPoints)
    {
        series.m_grabHandle = AddHandle(kSharedHandleRadius);
        if (!series.m_framePositions.empty())
            Place(*series.m_grabHandle, PositionAtOrBefore(series, frame));
        series.m_isGrabHandleDirty = false;
    }
}

void OnionTrackingManager::Update(int frame, const glm::vec3& lift, GeometryRenderer* renderer,
                                  ILabelTextureFactory* labels)
{
    m_frameThread.Note();
    RunDeferredCalls();
    const float radiusMultiplier = ConfigManager::GetFloatVariable("radiusMultiplier");
    if (!m_showPoints)
    {
        for (auto& entry : m_multiTrackingPoints)
            if (entry.second.m_grabHandle)
                entry.second.m_grabHandle->m_enabled = false;
        return;
    }
    TakeOverWorldState(frame);
    m_objectScene->RemoveUnreferenced();

    for (auto& [id, series] : m_multiTrackingPoints)
        DrawSeries(id, series, frame, lift, renderer, labels, radiusMultiplier);
    if (renderer)
        renderer->CommitPoints();
    m_lastFrame = frame;

    if (renderer && ConfigManager::GetBoolVariable("showOnionTrails"))
        for (const auto& entry : m_multiTrackingPoints)
            DrawTrail(entry.second, frame, *renderer);
}

void OnionTrackingManager::DrawSeries(int id, OnionPointSeries& series, int frame, const glm::vec3& lift,
                                      GeometryRenderer* renderer, ILabelTextureFactory* labels, float radiusMultiplier)
{
    // A series without points is never made by the store; one from a peer is skipped.
    if (series.m_framePositions.empty())
        return;
    if (!series.m_grabHandle)
        series.m_grabHandle = AddHandle(0.0f);
    InteractiveObject& handle = *series.m_grabHandle;
    const auto& positions = series.m_framePositions;
    const auto atOrAfter = positions.lower_bound(frame);

    if (series.m_isGrabHandleDirty)
    {
        Place(handle, atOrAfter != positions.end() ? atOrAfter->second : PositionAtOrBefore(series, frame));
        series.m_isGrabHandleDirty = false;
    }
    if (handle.m_grabbed)
    {
        {
            std::lock_guard<std::mutex> lock(m_seriesMutex);
            series.m_framePositions[frame] = handle.m_position;
        }
        SaveSeries(id, series);
    }

    const auto current = positions.find(frame);
    const bool hasPoint = current != positions.end();
    const auto before = positions.lower_bound(frame);
    const bool hasPrevious = before != positions.begin();
    const glm::vec3 c = PositionAtOrBefore(series, frame);

    handle.m_enabled = true;
    if (frame != m_lastFrame)
        Place(handle, c);
    if (!renderer)
        return;

    const glm::ivec3 rgb = series.m_color;
    if (hasPrevious)
    {
        // A segment that fades in towards the current point.
        renderer->AddVertex(std::prev(before)->second, radiusMultiplier * 0.0006f, glm::ivec4(rgb, 0));
        renderer->AddVertex(c, radiusMultiplier * 0.0006f, glm::ivec4(rgb, 40));
        renderer->CommitLines();
    }
    const float size = radiusMultiplier * 0.003f;
    if (m_highlightedPoint && m_highlightedPoint == series.m_grabHandle)
        renderer->AddVertex(c, size * 1.15f, glm::ivec4(255, 60, 0, 255));
    renderer->AddVertex(c, size, hasPoint ? glm::ivec4(rgb, 255) : glm::ivec4(rgb / 5, 255));
    renderer->CommitPoints();

    if (!labels || !ConfigManager::GetBoolVariable("showOnionSeriesNumbers"))
        return;
    auto texture = m_seriesLabelTextures.find(id);
    if (texture == m_seriesLabelTextures.end())
    {
        glm::ivec2 labelSize(50, 35);
        const int32_t style = TextEngine::GetInstance().GetFontStyleIndex("Large");
        texture = m_seriesLabelTextures
                      .emplace(id, labels->GetLabelTexture(std::to_string(id), glm::vec4(255, 255, 255, 255),
                                                           glm::vec4(0, 0, 0, 1), style, labelSize, false))
                      .first;
    }
    renderer->AddVertex(c + lift, 0.00025f, glm::ivec4(0, 0, 0, 255));
    renderer->SetTexture(texture->second, glm::ivec2(50, 35), glm::ivec2(25, 17));
    renderer->CommitBillboards();
}

void OnionTrackingManager::DrawTrail(const OnionPointSeries& series, int frame, GeometryRenderer& renderer)
{
    const auto& positions = series.m_framePositions;
    auto it = positions.lower_bound(frame);
    if (it == positions.begin())
        return;
    // The whole past path, from the latest earlier frame back to the first.
    while (it != positions.begin())
    {
        --it;
        renderer.AddVertex(it->second, 0.00025f, glm::ivec4(series.m_color, 100));
    }
    renderer.CommitLines();
}
