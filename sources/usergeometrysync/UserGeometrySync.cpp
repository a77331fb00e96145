#include "usergeometrysync/UserGeometrySync.h"

#include "usergeometrysync/UserGeometryHost.h"
#include "usergeometrysync/UserGeometryText.h"

#include "statesync/GlobalState.h"
#include "statesync/WorldState.h"

#include <algorithm>
#include <exception>
#include <vector>

namespace
{
// The dynamic slot of the users' geometry texts, one per user slot.
constexpr int kUserGeometrySlot = 6;

bool IsNarrationPlayingOrPaused(int state)
{
    return state == 2 || state == 3;
}
} // namespace

void UserGeometrySync::Share(const GeometryRenderer& renderer, const char* tag)
{
    AppendPendingVertices(renderer);
    m_outgoing += tag;
}

void UserGeometrySync::AppendPendingVertices(const GeometryRenderer& renderer)
{
    if (m_host)
        UserGeometryText::AppendPendingVertices(renderer, m_outgoing);
}

void UserGeometrySync::SendUserGeometry()
{
    if (m_host)
    {
        const int state = m_host->GetClientState();
        // Connected or recording.
        if (state == 2 || state == 3)
            m_host->UpdateUserGeometry(m_outgoing);
    }
    m_outgoing.clear();
}

void UserGeometrySync::ReceiveUserGeometry()
{
    if (!m_host)
        return;
    const bool playback = IsNarrationPlayingOrPaused(m_host->GetNarrationState());
    const int state = m_host->GetClientState();
    // Connected, or on the local state alone.
    if (state != 2 && state != 4 && !playback)
        return;
    GeometryRenderer* renderer = m_host->GetGeometryRenderer();
    const StateSync::WorldState* world = m_host->GetWorldState();
    if (!renderer || !world)
        return;

    std::vector<std::string> texts;
    try
    {
        world->m_dynamicState.GetEntry(kUserGeometrySlot, texts);
    }
    catch (const std::exception&)
    {
        // A damaged list from a peer draws nothing.
        return;
    }
    const int own = m_host->GetClientUserId();
    const uint32_t slots = m_host->GetClientSlots();
    const size_t count = std::min(texts.size(), StateSync::kUserSlots);
    for (size_t i = 0; i < count; ++i)
    {
        const bool occupiedPeer = int(i) != own && (slots & (1u << i)) != 0;
        if ((playback && i == 0) || occupiedPeer)
            UserGeometryText::Parse(texts[i], *renderer);
    }
}

void UserGeometrySync::ParseUserGeometry(const std::string& text)
{
    if (GeometryRenderer* renderer = m_host ? m_host->GetGeometryRenderer() : nullptr)
        UserGeometryText::Parse(text, *renderer);
}
