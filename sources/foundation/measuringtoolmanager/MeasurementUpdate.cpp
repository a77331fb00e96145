#include "foundation/measuringtoolmanager/MeasuringToolManager.h"

#include "configsettings/ConfigManager.h"
#include "foundation/measuringtoolmanager/MeasurementHost.h"
#include "projectfileio/metadata/DBValueCodec.h"
#include "tqframework/logging/Logging.h"

#include <exception>
#include <utility>

namespace
{
// The list that the shared bytes hold, into list. Empty bytes hold no list and give
// an empty one; bytes that do not hold exactly the list they announce are refused.
template <typename List>
bool ReadSharedList(const std::string& bytes, List& list, const char* kind)
{
    List received;
    if (!bytes.empty())
    {
        try
        {
            ProjectIO::DBValueCodec::Decode(bytes.data(), bytes.size(), received);
        }
        catch (const std::exception& e)
        {
            LogMessage(2, "Shared %s measurements are damaged (%s); the current ones stay", kind, e.what());
            return false;
        }
        if (ProjectIO::DBValueCodec::Encode(received).size() != bytes.size())
        {
            LogMessage(2, "Shared %s measurements announce %zu records in %zu bytes; the current ones stay", kind,
                       received.size(), bytes.size());
            return false;
        }
    }
    list = std::move(received);
    return true;
}
} // namespace

void MeasuringToolManager::FollowWorldState()
{
    std::string angleBytes, lengthBytes;
    if (!m_followWorldState || !m_host || !m_host->GetChangedSharedLists(angleBytes, lengthBytes))
        return;
    std::vector<AngleAnchor> angles;
    std::vector<Measurement> distances;
    if (!ReadSharedList(angleBytes, angles, "angle") || !ReadSharedList(lengthBytes, distances, "length"))
        return;
    m_angles = std::move(angles);
    m_distances = std::move(distances);
    // The lists no longer stand for the stored records.
    m_renumberPending = false;
    m_storedNumbers.clear();
    ClearHighlights();
    // The labels come back with the stored records.
    RemoveLabels();
}

void MeasuringToolManager::ReloadAfterSessionOrNarration()
{
    if (!m_host)
        return;
    const bool connected = m_host->IsSessionConnected();
    const bool narrating = m_host->IsNarrating();
    const bool ended = (m_wasConnected && !connected) || (m_wasNarrating && !narrating);
    m_wasConnected = connected;
    m_wasNarrating = narrating;
    if (ended)
        InjectDB(m_db);
}

void MeasuringToolManager::Update(GeometryRenderer& renderer)
{
    try
    {
        FollowWorldState();
        ReloadAfterSessionOrNarration();
    }
    catch (const std::exception& e)
    {
        LogMessage(2, "Measurements could not be brought up to date: %s", e.what());
    }
    if (m_host && ConfigManager::GetBoolVariable("scaleBar") && m_host->IsCurrentProject() &&
        !m_host->IsSessionConnected())
        DrawScaleBar(renderer);
    if (m_showMeasurements)
        DrawMeasurements(renderer);
}
