#include "foundation/decoratortoolmanager/DecoratorToolManager.h"

#include "geometryrenderer/GeometryRenderer.h"
#include "projects/BaseProject.h"
#include "projects/IProjectHost.h"
#include "projects/ITransformation.h"
#include "statesync/WorldState.h"
#include "tqframework/logging/Logging.h"

#include <glm/mat4x4.hpp>

#include <exception>
#include <utility>

namespace
{
// The world-state slots of items 508 (arrows) and 509 (boxes).
constexpr int kArrowSlot = 9;
constexpr int kBoxSlot = 10;

bool SameLastArrow(const DecoratorToolManager::Arrow& x, const DecoratorToolManager::Arrow& y)
{
    return x.a == y.a && x.b == y.b && x.color == y.color;
}

bool SameLastBox(const DecoratorToolManager::Box& x, const DecoratorToolManager::Box& y)
{
    return x.min == y.min && x.max == y.max && x.color == y.color;
}

// Replaces the list by the one held in the slot when they differ in length or in
// their last record. A slot without bytes carries no list and changes nothing; one
// whose bytes do not hold the list it announces is refused.
template <typename Record, typename Same>
void TakeOver(const StateSync::WorldState& state, int slot, std::vector<Record>& list, Same same, const char* kind)
{
    if (state.m_dynamicState.GetSlotLength(slot) == 0)
        return;
    std::vector<Record> received;
    try
    {
        state.m_dynamicState.GetEntry(slot, received);
    }
    catch (const std::exception& e)
    {
        LogMessage(2, "Shared %s decorations are damaged (%s); the current ones stay", kind, e.what());
        return;
    }
    // A count that runs on into the next slot's bytes is as wrong as a short one.
    TQ::FileHandle written = StateSync::DynamicStateBlock::NewBuffer();
    TQSerialisation::Serialise(written, received);
    if (written.GetSize() != state.m_dynamicState.GetSlotLength(slot))
    {
        LogMessage(2, "Shared %s decorations announce %zu records in %zu bytes; the current ones stay", kind,
                   received.size(), state.m_dynamicState.GetSlotLength(slot));
        return;
    }
    const bool replace = received.size() != list.size() ||
                         (!received.empty() && !list.empty() && !same(received.back(), list.back()));
    if (!replace)
        return;
    for (Record& record : received)
        record.isSelected = false;
    list = std::move(received);
}
} // namespace

void DecoratorToolManager::TakeOverWorldState()
{
    StateSync::WorldState* state = m_host ? m_host->GetWorldState() : nullptr;
    if (!state || !state->m_hasChanged)
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    TakeOver(*state, kArrowSlot, m_arrows, SameLastArrow, "arrow");
    TakeOver(*state, kBoxSlot, m_boxes, SameLastBox, "box");
}

void DecoratorToolManager::Draw(GeometryRenderer& renderer, float scale) const
{
    for (const Arrow& arrow : m_arrows)
    {
        const glm::ivec4& colour = arrow.isSelected ? arrow.alternativeColor : arrow.color;
        const glm::vec3 a(arrow.a);
        const glm::vec3 b(arrow.b);
        // The head is a cone from the thin tip to a third of the length, 1.75 times
        // as wide as the shaft; the zero-length middle segment steps down to the shaft.
        const glm::vec3 m = a + 0.33f * (b - a);
        renderer.AddVertex(a, scale * arrow.aRadius, colour);
        renderer.AddVertex(m, 1.75f * scale * arrow.bRadius, colour);
        renderer.AddVertex(m, scale * arrow.bRadius, colour);
        renderer.AddVertex(b, scale * arrow.bRadius, colour);
        renderer.CommitCylinders();
    }
    for (const Box& box : m_boxes)
    {
        const glm::ivec4& colour = box.isSelected ? box.alternativeColor : box.color;
        // Box lines are not shared as user geometry.
        renderer.AddWireBox(nullptr, glm::vec3(box.min), glm::vec3(box.max), glm::mat4(1.0f), -1.0f,
                            0.5f * scale * box.edgeRadius, colour);
    }
}

void DecoratorToolManager::Update(GeometryRenderer* renderer, BaseProject* project, float /*dt*/)
{
    m_frameThread.Note();
    // What the host changed since the last frame goes out before the shared lists are read.
    if (m_arrowsDue.exchange(false))
        ShareArrows();
    if (m_boxesDue.exchange(false))
        ShareBoxes();
    TakeOverWorldState();
    const ITransformation* transformation = project ? project->GetTransformation() : nullptr;
    const float scale = transformation ? transformation->GetScale() : 1.0f;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_showDecorations && renderer)
        Draw(*renderer, scale);
    UnselectAllLocked();
}
