#include "inworld/ScreenSaver.h"

#include "configsettings/ConfigManager.h"
#include "inworld/DisplayViews.h"
#include "tqframework/logging/Logging.h"

#include <boost/algorithm/string/classification.hpp>
#include <boost/algorithm/string/split.hpp>
#include <boost/algorithm/string/trim.hpp>

#include <glm/geometric.hpp>

#include <cmath>
#include <set>

ScreenSaver::ScreenSaver(IDisplayViews& views, IScreenSaverHost& host) : m_views(views), m_host(host)
{
    // A host's call before the first frame is then already told apart.
    m_frameThread.Note();
}

void ScreenSaver::SetIsExhibitMode(bool on)
{
    m_isExhibitMode.store(on);
    if (!on)
        return;
    // The tools and the display belong to the frame that may be using them now.
    if (!m_frameThread.IsCurrent())
    {
        m_pendingSwitches.fetch_add(1);
        return;
    }
    ShowExhibitTools();
}

void ScreenSaver::RunDeferredWork()
{
    m_frameThread.Note();
    for (int pending = m_pendingSwitches.exchange(0); pending > 0; --pending)
        ShowExhibitTools();
}

void ScreenSaver::ShowExhibitTools()
{
    if (m_toolchain)
        m_toolchain->SelectDefaultTools();
    else if (!m_loggedNoToolchain)
    {
        m_loggedNoToolchain = true;
        LogMessage(LogWarning, "Exhibit mode is on before the tools exist; the hands keep their tools");
    }
    m_views.SetViewVisible(1, false);
    m_views.SetViewVisible(4, false);
}

float ScreenSaver::GetHeadDistance() const
{
    return glm::distance(m_restingHead, m_host.GetHeadPosition());
}

void ScreenSaver::Update(float dt)
{
    // A frame time that is not a finite, non-negative number counts as no time.
    if (!std::isfinite(dt) || dt < 0.0f)
        dt = 0.0f;

    // Whoever puts the headset on starts from the room's start pose.
    const bool worn = m_host.IsHeadsetWorn();
    if (worn && !m_lastHeadsetWorn)
        m_host.ResetCameraTransformation();
    m_lastHeadsetWorn = worn;

    if (!m_isActive)
    {
        if (!m_host.ShouldUseVirtualDisplay())
            return;
        // A head that leaves the small sphere around its resting point starts the
        // count again from where it is now.
        if (!(GetHeadDistance() <= kRestRadius))
        {
            m_restingHead = m_host.GetHeadPosition();
            m_idleTime = 0.0f;
            return;
        }
        m_idleTime += dt;
        if (m_idleTime >= kIdleSeconds)
            Start();
        return;
    }

    if (!(GetHeadDistance() <= kWakeRadius))
    {
        Wake();
        return;
    }
    m_activeTime += dt;
    if (m_activeTime >= kExhibitSeconds || !m_host.HasProject())
    {
        m_activeTime = 0.0f;
        PlayNextExhibit();
    }
}

void ScreenSaver::Start()
{
    m_restingHead = m_host.GetHeadPosition();
    m_host.SetDroneEnabled(false);
    m_host.ResetProjectPosition();
    m_host.SetPlayIntroSequence(true);
    m_activeTime = 0.0f;
    m_isActive = true;
    m_host.SetFoveated(false);
}

void ScreenSaver::Wake()
{
    m_restingHead = m_host.GetHeadPosition();
    // Asleep again only after a whole still wait from here.
    m_idleTime = 0.0f;
    m_host.SetPlayIntroSequence(false);
    m_activeTime = 0.0f;
    m_isActive = false;
    m_host.SetFoveated(true);
}

std::vector<std::string> ScreenSaver::SplitKeywords(const std::string& setting)
{
    std::vector<std::string> keywords;
    boost::algorithm::split(keywords, setting, boost::algorithm::is_any_of(","));
    for (std::string& keyword : keywords)
        boost::algorithm::trim(keyword);
    return keywords;
}

void ScreenSaver::PlayNextExhibit()
{
    const std::vector<ExhibitEntry> entries = m_host.GetLibraryEntries();
    const bool hasProject = m_host.HasProject();
    const std::string current = hasProject ? m_host.GetProjectName() : std::string();

    std::set<std::string> matches;
    for (const std::string& keyword : SplitKeywords(ConfigManager::GetStringVariable(kKeywordsVariable)))
        for (const ExhibitEntry& entry : entries)
            if (keyword.empty() || entry.notes.find(keyword) != std::string::npos)
                matches.insert(entry.name);
    if ((matches.empty() && !hasProject) || entries.empty())
        return;

    // Where the search starts: after the current project, or at the first entry
    // without one. A current project the library does not hold leads nowhere.
    size_t start = 0;
    if (hasProject)
    {
        size_t at = 0;
        while (at < entries.size() && entries[at].name != current)
            ++at;
        if (at == entries.size())
            return;
        start = at + 1;
    }
    // At most one cycle: back at the current project, or round the whole library
    // without a match, nothing changes.
    const ExhibitEntry* chosen = nullptr;
    for (size_t step = 0; step < entries.size() && !chosen; ++step)
    {
        const ExhibitEntry& entry = entries[(start + step) % entries.size()];
        if (hasProject && entry.name == current)
            return;
        if (matches.count(entry.name) && m_host.IsAProjectFile(entry.path))
            chosen = &entry;
    }
    if (!chosen)
        return;

    m_host.OpenProject(chosen->name);
    // The card's task opens the new project later; the one still open goes home now.
    if (hasProject)
        m_host.ResetProjectPosition();
    m_host.SetPlayIntroSequence(true);
}
