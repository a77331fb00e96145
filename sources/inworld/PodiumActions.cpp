// What the podium's buttons do when pressed.
#include "inworld/Podium.h"

#include "configsettings/ConfigManager.h"
#include "inworld/ImageArc.h"
#include "inworld/ImageRender.h"
#include "inworld/PodiumHost.h"
#include "inworld/Teleprompter.h"
#include "interactiveobject/InteractiveObject.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <iterator>

namespace
{
// The client's states in which a recording would clash with the session.
constexpr int kPodiumClientConnected = 2;
constexpr int kPodiumClientListening = 4;
} // namespace

void Podium::PageScript(bool forward)
{
    Teleprompter* teleprompter = m_host.GetTeleprompter();
    if (!teleprompter)
        return;
    const std::vector<std::string> names = teleprompter->GetScriptNames();
    // Free text has no name and is not in the list: nothing to page from.
    const auto current = std::find(names.begin(), names.end(), teleprompter->GetCurrentScript());
    if (current == names.end())
        return;
    if (forward)
    {
        const auto next = std::next(current);
        teleprompter->SetScript(next == names.end() ? names.front() : *next);
        return;
    }
    if (teleprompter->IsAtScrollEnd())
    {
        teleprompter->ResetScroll();
        return;
    }
    teleprompter->SetScript(current == names.begin() ? names.back() : *std::prev(current));
}

void Podium::Record()
{
    const int state = m_host.GetNarrationState();
    if (state == IPodiumHost::kRecording)
    {
        m_host.StopRecording();
        return;
    }
    if (state == IPodiumHost::kRecorded)
    {
        m_host.ShowMessage("Select \"Save\" or \"Delete\"", kRecordMessageMs);
        return;
    }
    const int client = m_host.GetClientState();
    if (client == kPodiumClientConnected || client == kPodiumClientListening)
        return;
    // The script being read names the narration, else the project, else the time.
    std::string name;
    const Teleprompter* teleprompter = m_host.GetTeleprompter();
    if (teleprompter && teleprompter->GetIsEnabled() && !teleprompter->GetScriptNames().empty())
        name = teleprompter->GetCurrentScript();
    if (name.empty() && !m_host.GetProjectName(name))
        name.clear();
    if (name.empty())
        name = m_host.GetTimeStampFilename();
    m_host.RecordWithCountdown(name);
}

void Podium::Minimize()
{
    if (ConfigManager::GetBoolVariable("demoMode"))
        return;
    m_isEnabled = !m_isEnabled;
    if (ImageArc* arc = m_host.GetImageArc())
        arc->SetEnabled(m_isEnabled);
    SetPreviewShown(m_isEnabled);
    if (m_flipMenuButton)
        m_flipMenuButton(m_isEnabled);
}

void Podium::ShowPreview()
{
    m_showImageArc = !m_showImageArc;
    if (ImageArc* arc = m_host.GetImageArc())
        arc->SetEnabled(m_showImageArc);
    SetPreviewShown(m_showImageArc);
    if (ImageRender* images = m_host.GetImageRender())
        images->SetLayerActive(m_mode == kRecorderMode ? kLibraryLayer : kPresentationLayer,
                               m_showImageArc);
}

void Podium::SwitchState()
{
    if (m_mode == kRecorderMode)
        SetMode(kViewerMode);
    else if (m_host.GetNarrationState() == IPodiumHost::kIdle)
        SetMode(kRecorderMode);
}

void Podium::TogglePlay()
{
    switch (m_host.GetNarrationState())
    {
    case IPodiumHost::kPaused:
        m_host.ResumePlaying();
        break;
    case IPodiumHost::kPlaying:
        m_host.PausePlaying();
        break;
    case IPodiumHost::kIdle:
    {
        const std::vector<std::string> names = m_host.GetNarrationNames();
        if (!names.empty())
            m_host.Play(names.back());
        break;
    }
    default:
        break;
    }
}

void Podium::Stop()
{
    const bool presenting = m_host.GetPresentationState() == 1;
    m_host.StopPlaying();
    if (presenting)
        m_host.StopPresentation();
}

void Podium::ResetPosition()
{
    const glm::vec3 h = m_host.GetHeadPosition();
    m_position = glm::vec3(h.x, h.y + 0.5f, h.z - 0.15f);
    m_podiumHandle->m_position = m_position;
    m_podiumHandle->m_rotation = glm::mat4(1.0f);
}

void Podium::ResetTeleprompterPosition()
{
    Teleprompter* teleprompter = m_host.GetTeleprompter();
    if (!teleprompter)
        return;
    const glm::vec3 back(m_host.GetWorldMatrix()[2]);
    if (glm::dot(back, back) > 0.0f)
        teleprompter->SetPosition(m_host.GetHeadPosition() - glm::normalize(back));
}
