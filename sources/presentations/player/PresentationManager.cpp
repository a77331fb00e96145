#include "presentations/player/PresentationManager.h"

#include "hostcallback/HostCallback.h"
#include "datalibraries/PresentationLibraryPath.h"
#include "presentations/player/NarrationItemStream.h"
#include "presentations/player/PresentationHost.h"
#include "startup/StateProcessorRegister.h"

#include <algorithm>
#include <limits>

namespace
{
constexpr int kWarningMilliseconds = 3000;
constexpr int kNarrationIdle = 0;
// The first layout in which the items follow the play order.
constexpr uint16_t kOrderedLayout = 3;

bool Within(int32_t index, size_t count)
{
    return index >= 0 && static_cast<size_t>(index) < count;
}

// A sum of stored durations, kept within what the host's int can carry.
int ClampSeconds(int64_t seconds)
{
    return static_cast<int>(std::clamp<int64_t>(seconds, std::numeric_limits<int>::min(),
                                                std::numeric_limits<int>::max()));
}
} // namespace

PresentationManager::PresentationManager(IPresentationHost& host) : m_host(host)
{
    // Looking ahead into a narration applies records through the register's processors.
    if (StateProcessorRegister::m_processors.empty())
        StateProcessorRegister fill;
}

bool PresentationManager::IsOrdered() const
{
    return m_currentPresentation.header.GetVersion() >= kOrderedLayout;
}

int32_t PresentationManager::CurrentOrderEntry() const
{
    const auto& order = m_currentPresentation.presentationOrder;
    return Within(m_orderIndex, order.size()) ? static_cast<int32_t>(order[static_cast<size_t>(m_orderIndex)]) : -1;
}

int PresentationManager::GetCurrentPresentationNumberOfItems() const
{
    return static_cast<int>(IsOrdered() ? m_currentPresentation.presentationOrder.size()
                                        : m_currentPresentation.narrations.size());
}

int PresentationManager::GetPresentationIndex() const
{
    return IsOrdered() ? m_orderIndex : m_narrationIndex;
}

bool PresentationManager::NeedsNewerBuild() const
{
    const int build = m_host.GetBuildNumber();
    return build != 0 &&
           static_cast<int64_t>(build) < static_cast<int64_t>(m_currentPresentation.header.minBuildNumber);
}

void PresentationManager::Call(const HostCallbackRef& callback)
{
    if (callback)
        callback->PerformVoidCallback();
}

bool PresentationManager::PlayPresentation(const std::string& name, int startIndex)
{
    if (m_state == Playing)
        return false;
    m_host.SetPodiumPresentationMode();
    m_host.MarkPreviewDirty();

    for (const std::string& fileName : m_host.GetPresentationFileNames())
    {
        if (boost::filesystem::path(fileName).stem().string() != name)
            continue;
        // The index names files inside the library folder, never elsewhere.
        const boost::filesystem::path path =
            PresentationLibraryPathOf(boost::filesystem::path(fileName).filename().string());
        m_currentPresentation = ReadPresentationFile(path, TQ::Location::ProgramData);
        if (m_currentPresentation.narrations.empty() && m_currentPresentation.learningModules.empty())
        {
            m_host.ShowWarning("Invalid or Corrupt Presentation File", kWarningMilliseconds);
            return false;
        }
        m_currentPresentationFilePath = path;
        if (NeedsNewerBuild())
        {
            m_host.ShowWarning("Update Required", kWarningMilliseconds);
            return false;
        }
        if (IsOrdered())
            MoveIndexesForward(startIndex);
        else
            m_narrationIndex = Within(startIndex, m_currentPresentation.narrations.size()) ? startIndex : 0;
        StartCurrentPresentationItem();
        break;
    }
    m_elapsedSeconds = 0.0f;
    Call(m_playPresentationCallback);
    return m_state == Playing;
}

bool PresentationManager::PlayPresentation(const boost::filesystem::path& path)
{
    m_isPendingPlay = false;
    if (!TQ::FileSystem::IsFile(path, TQ::Location::Resources))
    {
        Call(m_playPresentationCallback);
        return false;
    }
    m_currentPresentation = ReadPresentationFile(path, TQ::Location::Resources);
    m_currentPresentationFilePath = path;
    if (NeedsNewerBuild())
    {
        m_host.ShowWarning("Update Required", kWarningMilliseconds);
        return false;
    }
    // The first narration starts; with a play order the indexes stand at its entry, so
    // that the update goes on from there and not from a previous presentation's place.
    if (IsOrdered())
    {
        const auto& order = m_currentPresentation.presentationOrder;
        const auto first = std::find(order.begin(), order.end(), PresentationFile::NarrationItem);
        MoveIndexesForward(first == order.end() ? 0 : static_cast<int>(first - order.begin()));
    }
    m_narrationIndex = 0;
    const bool started =
        !m_currentPresentation.narrations.empty() && StartNarration(m_currentPresentation.narrations.front());
    m_state = started ? Playing : Stopped;
    Call(m_playPresentationCallback);
    return started;
}

bool PresentationManager::StartNarration(const PresentationFile::Narration& narration)
{
    const TQ::FileHandle stream = ReadNarrationItemStream(narration);
    return stream.Valid() && m_host.PlayNarration(narration.narrationName, stream);
}

void PresentationManager::StartCurrentPresentationItem()
{
    const bool wasPlaying = m_state == Playing;
    const int32_t type = IsOrdered() ? CurrentOrderEntry() : PresentationFile::NarrationItem;
    const auto& narrations = m_currentPresentation.narrations;
    const auto& modules = m_currentPresentation.learningModules;
    // The stored order is not checked against the lists: an entry past its list's
    // end starts nothing, as an unknown entry does.
    if (type == PresentationFile::NarrationItem && Within(m_narrationIndex, narrations.size()))
    {
        m_state = StartNarration(narrations[static_cast<size_t>(m_narrationIndex)]) ? Playing : Stopped;
    }
    else if (type == PresentationFile::LearningModuleItem && Within(m_learningModuleIndex, modules.size()))
    {
        m_state = Playing;
        m_host.RunLearningModule(modules[static_cast<size_t>(m_learningModuleIndex)]);
    }
    else
    {
        m_state = Stopped;
    }
    // A presentation that stops on an item it cannot start ends its video with it.
    if (wasPlaying && m_state == Stopped)
        EndVideoCapture();
}

void PresentationManager::EndVideoCapture()
{
    // The capture was started without an end; only these calls give it one.
    if (m_host.IsKeyFrameCapturing())
        m_host.EndVideoCapture();
}

void PresentationManager::MoveIndexesForward(int index)
{
    const auto& order = m_currentPresentation.presentationOrder;
    if (!Within(index, order.size()))
        index = 0;
    m_orderIndex = index;
    m_narrationIndex = 0;
    m_learningModuleIndex = 0;
    for (size_t i = 0; i < static_cast<size_t>(index) && i < order.size(); ++i)
    {
        if (order[i] == PresentationFile::NarrationItem)
            ++m_narrationIndex;
        else if (order[i] == PresentationFile::LearningModuleItem)
            ++m_learningModuleIndex;
    }
}

void PresentationManager::StopCurrentItem()
{
    m_host.StopNarration();
    m_host.StopLearningModule();
}

void PresentationManager::PlayNextPresentationItem()
{
    StopCurrentItem();
    if (IsOrdered())
    {
        if (m_orderIndex >= GetCurrentPresentationNumberOfItems() - 1)
            return;
        ++m_orderIndex;
        MoveIndexesForward(m_orderIndex);
    }
    else
    {
        if (m_narrationIndex >= static_cast<int>(m_currentPresentation.narrations.size()) - 1)
            return;
        ++m_narrationIndex;
    }
    StartCurrentPresentationItem();
}

void PresentationManager::PlayPreviousPresentationItem()
{
    StopCurrentItem();
    if (IsOrdered())
    {
        if (m_orderIndex > 0)
            --m_orderIndex;
        MoveIndexesForward(m_orderIndex);
    }
    else if (m_narrationIndex > 0)
    {
        --m_narrationIndex;
    }
    StartCurrentPresentationItem();
}

void PresentationManager::SetPresentationIndex(int index)
{
    StopCurrentItem();
    if (IsOrdered())
        MoveIndexesForward(index);
    else if (Within(index, m_currentPresentation.narrations.size()))
        m_narrationIndex = index;
    StartCurrentPresentationItem();
}

void PresentationManager::Update(float /*dt*/)
{
    if (m_state != Playing || m_host.GetNarrationState() != kNarrationIdle || m_host.IsLearningModuleRunning())
        return;

    // The current item has ended.
    if (IsOrdered())
    {
        const int32_t type = CurrentOrderEntry();
        if (type == PresentationFile::NarrationItem)
            ++m_narrationIndex;
        else if (type == PresentationFile::LearningModuleItem)
            ++m_learningModuleIndex;
    }
    else
    {
        ++m_narrationIndex;
    }
    ++m_orderIndex;

    const bool remaining = IsOrdered() ? m_orderIndex < GetCurrentPresentationNumberOfItems()
                                       : Within(m_narrationIndex, m_currentPresentation.narrations.size());
    if (remaining)
    {
        StartCurrentPresentationItem();
    }
    else
    {
        WriteResultsCsv();
        m_currentPresentation = PresentationFile();
        m_state = Stopped;
        if (m_host.IsKeyFrameCapturing())
        {
            m_host.EndVideoCapture();
            m_host.SetDisplayImage(std::string());
        }
    }
    Call(m_updateHighlightedNarrationCallback);
}

void PresentationManager::StopPlaying(bool pendingPlay)
{
    if (m_state != Playing)
        return;
    m_isPendingPlay = pendingPlay;
    m_state = Stopped;
    m_orderIndex = 0;
    m_narrationIndex = 0;
    m_learningModuleIndex = 0;
    m_host.SetSlideIndex(-1);
    m_host.StopLearningModule();
    m_host.ResetVirtualDisplayPosition();
    EndVideoCapture();
    Call(m_stopPresentationCallback);
}

void PresentationManager::UpdatePresentationOverview()
{
    Call(m_updatePresentationOverviewCallback);
}

int PresentationManager::SumOfDurations(const PresentationFile& presentation)
{
    int64_t seconds = 0;
    for (const PresentationFile::Narration& narration : presentation.narrations)
        seconds += narration.narrationDurationSeconds;
    return ClampSeconds(seconds);
}

int PresentationManager::GetCurrentPlayingPresentationDuration() const
{
    return SumOfDurations(m_currentPresentation);
}

float PresentationManager::GetElapsedPresentationTime(const std::string& narrationName) const
{
    int64_t seconds = 0;
    for (const PresentationFile::Narration& narration : m_currentPresentation.narrations)
    {
        if (narration.narrationName == narrationName)
            break;
        seconds += narration.narrationDurationSeconds;
    }
    return static_cast<float>(seconds);
}
