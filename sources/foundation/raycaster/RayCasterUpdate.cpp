#include "foundation/raycaster/RayCaster.h"

#include "configsettings/ConfigManager.h"
#include "tqframework/logging/Logging.h"

#include <chrono>
#include <thread>

namespace
{
constexpr int kClientConnected = 2;
constexpr int kClientRecording = 3;
constexpr int kNarrationPlaying = 2;
constexpr const char* kMaxLevel = "maxLevel";
constexpr const char* kCastOnLaunch = "rayCastOnLaunch";
// After this many passes without samples the bricks are still on their way: the
// later passes leave the loaders a moment each.
constexpr int kQuickFollowPasses = 8;
constexpr std::chrono::milliseconds kFollowPassPause(4);
} // namespace

void RayCaster::Update(float /*dt*/)
{
    const bool hasProject = m_host != nullptr && m_host->HasCurrentProject();
    const int client = m_host != nullptr ? m_host->GetClientState() : 0;
    const bool narrationPlaying = m_host != nullptr && m_host->GetNarrationState() == kNarrationPlaying;

    if (m_hasRays)
    {
        // A preview is dropped, not saved, without a project and while an export
        // makes its picture.
        if (!hasProject || IsExportPending())
            ResetSites();
        else
        {
            DrawSites(m_modelMatrix, nullptr);
            if (m_needsDetect)
                DetectSurfaces();
            if (m_skipPreview && client != kClientConnected && !narrationPlaying)
            {
                if (client == kClientRecording)
                    if (IRayCasterSharing* sharing = m_host->GetRayCasterSharing())
                        sharing->UpdateIsRayCasterSaved(true);
                const glm::mat4 placement = m_modelMatrix;
                SaveSite();
                BuildResultsText(placement);
                ResetSites();
                MarkMenus();
            }
            if (m_showRays && m_hasRays)
                DrawRays();
        }
    }

    if (IsExportPending())
        ExportCSV();

    if (hasProject && (client == kClientConnected || narrationPlaying))
        FollowSharedPlacement();

    CastOnLaunch();

    if (hasProject)
        DrawSavedSites();
}

void RayCaster::FollowSharedPlacement()
{
    RayCasterSharedPlacement shared;
    if (!m_host->ReadSharedPlacement(shared))
        return;
    const glm::mat4& t = shared.transform;
    if (t == glm::mat4(1.0f))
    {
        // The identity is "no sites": a peer deleted them all.
        m_savedSites.clear();
        ClearSiteLabels();
        m_nextSiteKey = 0;
        ResetSites();
        MarkMenus();
    }
    else if (t != glm::mat4(0.0f) && t != m_modelMatrix && t != m_droppedShared &&
             (m_savedSites.empty() || t != m_savedSites.rbegin()->second.placement) && !m_passExpanded)
    {
        m_modelMatrix = t;
        if (!m_host->IsAttachedProjectShown())
            SampleFollowedPlacement(t);
    }

    if (shared.saved && m_casting)
    {
        SaveSite();
        BuildResultsText(t);
        ResetSites();
        MarkMenus();
    }
}

void RayCaster::SampleFollowedPlacement(const glm::mat4& transform)
{
    m_casting = true;
    m_host->RequestFollowedPass();
    // The pass runs at the coarse level 1 so that it completes within the frame.
    const int maxLevel = ConfigManager::GetIntVariable(kMaxLevel);
    ConfigManager::SetIntVariable(kMaxLevel, 1);
    ConfigManager::SaveConfig();
    int passes = 0;
    while (m_host->IsSamplingPending() && passes < kFollowPassLimit)
    {
        if (passes >= kQuickFollowPasses)
            std::this_thread::sleep_for(kFollowPassPause);
        m_host->RunSamplingStep();
        ++passes;
    }
    const bool delivered = !m_host->IsSamplingPending();
    if (delivered)
        DetectSurfaces();
    ConfigManager::SetIntVariable(kMaxLevel, maxLevel);
    ConfigManager::SaveConfig();
    if (!delivered)
    {
        LogMessage(LogWarning,
                   "The shared ray caster placement was not sampled within %d passes of the volume; it is dropped.",
                   kFollowPassLimit);
        m_host->CancelSamplingPass();
        m_casting = false;
        m_droppedShared = transform;
        ResetSites();
        // The octree may have enlarged the box for the pass that never came.
        m_passExpanded = false;
        m_savedModelMatrix = glm::mat4(1.0f);
    }
    MarkMenus();
}

void RayCaster::CastOnLaunch()
{
    if (m_launched)
        return;
    // The decision is taken once, on the first update.
    m_launched = true;
    if (!ConfigManager::GetBoolVariable(kCastOnLaunch))
        return;
    RayCasterLaunchFrame frame;
    if (m_host == nullptr || !m_host->GetLaunchFrame(frame))
        return;
    m_modelMatrix = ComputeLaunchPlacement(frame);
    m_casting = true;
    m_host->RequestSamplingPass();
    MarkMenus();
}
