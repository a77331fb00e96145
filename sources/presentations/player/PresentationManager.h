#pragma once

#include "hostcallback/HostCallback.h"

#include "presentations/PresentationFile.h"
#include "tqframework/tqfilesystem/FileSystem.h"

#include <boost/filesystem/path.hpp>

#include <cstdint>
#include <string>
#include <vector>

class IPresentationHost;

// Plays a presentation item by item: a narration item through the narration player,
// a learning-module item through the learning-module runner. It moves on in its
// per-frame update once both are idle, and when the last item has ended it writes
// the quiz results of the learning module to a CSV file in the user's documents.
// Everything runs on the frame thread.
//
// Items: with layout 3 they are the entries of the play order and m_orderIndex is
// the position; m_narrationIndex and m_learningModuleIndex count the narration and
// module entries before it. With layouts 1 and 2 the items are the narrations alone,
// m_narrationIndex is the position and m_orderIndex counts finished items.
class PresentationManager
{
public:
    enum State : int32_t
    {
        Stopped = 0,
        Playing = 1,
    };

    // The host is not owned and outlives the manager.
    explicit PresentationManager(IPresentationHost& host);
    PresentationManager(const PresentationManager&) = delete;
    PresentationManager& operator=(const PresentationManager&) = delete;

    // Empty, or filled as far as it could be read, when the file cannot be read; the
    // reason is logged. Scrambled files open with the library's key.
    PresentationFile ReadPresentationFile(const boost::filesystem::path& path,
                                          TQ::Location::Type location = TQ::Location::Resources);
    // Names of the projects of a library presentation (file name with extension) that
    // the volume library lacks; warns on the head-up display when there are any.
    std::vector<std::string> CheckProjects(const std::string& fileName);

    // A library presentation by its name without extension, from the item at the
    // start index; false while one plays or when it cannot start.
    bool PlayPresentation(const std::string& name, int startIndex = 0);
    // A presentation file outside the library: its narrations only, from the first.
    bool PlayPresentation(const boost::filesystem::path& path);
    void StartCurrentPresentationItem();
    void PlayNextPresentationItem();
    void PlayPreviousPresentationItem();
    void SetPresentationIndex(int index);
    // Layout 3: the order position becomes the index (0 when it is not one) and the
    // two list indexes count the entries before it.
    void MoveIndexesForward(int index);
    void Update(float dt);
    // Does not stop the narration player: callers stop it themselves.
    void StopPlaying(bool pendingPlay = false);
    // Records the presentation that has just started into an MP4 in the user's
    // videos folder, named after the argument or else the title; the video ends
    // with the presentation.
    void RecordVideo(const std::string& name);
    // Whether the current narration item will open other projects than those open.
    bool WillNarrationChangeProjects();

    int GetState() const { return m_state; }
    bool GetIsPendingPlay() const { return m_isPendingPlay; }
    PresentationFile GetCurrentPresentation() const { return m_currentPresentation; }
    boost::filesystem::path GetCurrentPresentationFilePath() const { return m_currentPresentationFilePath; }
    int GetCurrentPresentationNumberOfItems() const;
    int GetPresentationIndex() const;
    // Durations in whole seconds: the sum over the narrations (modules count nothing).
    int GetPresentationDuration(const std::string& name);
    int GetCurrentPlayingPresentationDuration() const;
    // The durations of the narrations before the first one with that name; all of
    // them when none has it.
    float GetElapsedPresentationTime(const std::string& narrationName) const;
    float GetElapsedSeconds() const { return m_elapsedSeconds; }
    void SetElapsedSeconds(float seconds) { m_elapsedSeconds = seconds; }

    // Host callbacks; not owned, each called only while set.
    void SetUpdateHighlightedNarrationCallback(IHostCallback* callback)
    {
        m_updateHighlightedNarrationCallback = callback;
    }
    void SetPlayPresentationCallback(IHostCallback* callback) { m_playPresentationCallback = callback; }
    void SetStopPresentationCallback(IHostCallback* callback) { m_stopPresentationCallback = callback; }
    void SetUpdatePresentationOverviewCallback(IHostCallback* callback)
    {
        m_updatePresentationOverviewCallback = callback;
    }
    void UpdatePresentationOverview();

private:
    bool IsOrdered() const;
    // The order entry at m_orderIndex; -1 when there is none.
    int32_t CurrentOrderEntry() const;
    void StopCurrentItem();
    void EndVideoCapture();
    bool StartNarration(const PresentationFile::Narration& narration);
    bool NeedsNewerBuild() const;
    static int SumOfDurations(const PresentationFile& presentation);
    void WriteResultsCsv();
    static void Call(const HostCallbackRef& callback);

    IPresentationHost& m_host;
    PresentationFile m_currentPresentation;
    boost::filesystem::path m_currentPresentationFilePath;
    int32_t m_orderIndex = 0;
    int32_t m_narrationIndex = 0;
    int32_t m_learningModuleIndex = 0;
    float m_elapsedSeconds = 0.0f;
    int32_t m_state = Stopped;
    bool m_isPendingPlay = false;
    HostCallbackRef m_updateHighlightedNarrationCallback;
    HostCallbackRef m_playPresentationCallback;
    HostCallbackRef m_stopPresentationCallback;
    HostCallbackRef m_updatePresentationOverviewCallback;
};
