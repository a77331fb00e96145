#pragma once

#include "hostcallback/HostCallback.h"

#include "narration/NarrationFile.h"
#include "projectfileio/metadata/DBAccessor.h"
#include "tqframework/tqfilesystem/FileHandle.h"

#include <glm/vec3.hpp>

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

class INarrationHost;
class INarrationSession;
class MultiplayerClient;
class NarrationLibrary;
class Raster;
namespace StateSync
{
class WorldState;
}

// Records the room's shared changes, the presenter's voice included, into a
// narration and plays narrations back into the live world state (or to the
// session's server when this instance is a session client). Everything runs on the
// frame thread; the player takes no lock.
class NarrationPlayer
{
public:
    enum State : int32_t
    {
        Idle = 0,
        Recording = 1,
        Playing = 2,
        Paused = 3,
        Recorded = 4,
    };

    // One voice block: 1354 samples of 16 bits.
    static constexpr size_t kAudioBlockBytes = 2708;
    static constexpr float kCountdownSeconds = 3.0f;
    static constexpr int kPreviewWidth = 160;
    static constexpr int kPreviewHeight = 90;

    // None is owned; each outlives the player. A null library plays and saves nothing.
    NarrationPlayer(INarrationHost& host, INarrationSession& session, StateSync::WorldState* worldState,
                    NarrationLibrary* library);
    ~NarrationPlayer();
    NarrationPlayer(const NarrationPlayer&) = delete;
    NarrationPlayer& operator=(const NarrationPlayer&) = delete;

    // Recording.
    void RecordWithCountdown(const std::string& name);
    bool StartRecording();
    bool StopRecording();
    void SaveRecording();
    void DiscardRecording();
    void UploadRecording(const std::string& libraryPath);
    void RequireSupplementalFile(const std::string& name);
    static std::string GetTimeStampFilename();
    std::string GetCurrentRecordingName() const;
    bool InterfacesShouldHide() const { return m_state == Recording && m_hideInterfaceFrames > 0; }
    int GetState() const { return m_state; }

    // Playback.
    bool Play(const std::string& name);
    // A presentation's narration item: its name and its recorded stream.
    bool PlayPresentation(const std::string& narrationName, TQ::FileHandle recording);
    bool RestoreState(const std::string& name);
    NarrationFile ReadNarrationFile(const std::string& name);
    bool PausePlaying();
    bool ResumePlaying();
    bool StopPlaying();
    bool TrimRemaining();
    // The per-frame step; nothing thrown by a damaged recording leaves it.
    void Update(double frameSeconds);
    void RecordVideo();

    void SetNextTimeMultiplier(float multiplier) { m_nextTimeMultiplier = multiplier; }
    float GetNextTimeMultiplier() const { return m_nextTimeMultiplier; }
    void SetFastForwardPressed(bool pressed) { m_fastForwardPressed = pressed; }
    double GetElapsedSeconds() const { return m_elapsedSeconds; }
    float GetPlaybackPercentage() const;
    std::string GetPlayingNarrationName() const { return m_playingNarrationName; }
    bool GetIsThirdPerson() const { return m_isThirdPerson; }
    bool GetHasAppliedViewerPosition() const { return m_hasAppliedViewerPosition; }
    glm::vec3 GetLastViewerPosition() const { return m_lastViewerPosition; }
    bool GetIsRestoringState() const { return m_isRestoringState; }
    void SetIsRestoringState(bool restoring) { m_isRestoringState = restoring; }

    // Re-dubbing.
    bool GetIsRedubbingAudio() const { return m_isRedubbingAudio; }
    void SetIsRedubbingAudio(bool redubbing);
    // Takes the latest voice block; at most kAudioBlockBytes are kept.
    void UpdateAudioBuffer(const char* bytes, size_t length, double time);
    // Copies one due entry into the new stream without its voice records, then the
    // newest voice block when one arrived. The second handle is not used.
    void RedubAudioBuffer(TQ::FileHandle entry, TQ::FileHandle unused, double time, int32_t size);

    // Queries about the library's narrations.
    std::vector<std::string> GetRecordingNames() const;
    int GetRecordingDurationSeconds(const std::string& name);
    std::vector<std::string> GetRecordingRequiredProjects(const std::string& name);
    std::vector<std::string> GetRecordingRequiredSupplementalFiles(const std::string& name);

    // What the host and the tools keep here.
    void InjectDB(const ProjectIO::DBAccessor& db) { m_currentDBAccessor = db; }
    ProjectIO::DBAccessor* GetCurrentDBAccessor() { return &m_currentDBAccessor; }
    std::pair<bool, bool> GetAreMenusDirty() const { return m_areMenusDirty; }
    void SetAreMenusDirty(const std::pair<bool, bool>& dirty) { m_areMenusDirty = dirty; }
    std::pair<bool, bool> GetHidePrompt() const { return m_hidePrompt; }
    void SetHidePrompt(const std::pair<bool, bool>& hide) { m_hidePrompt = hide; }
    std::pair<bool, bool> GetShouldUpdateVolumeSlider() const { return m_shouldUpdateVolumeSlider; }
    void SetShouldUpdateVolumeSlider(bool first, bool second) { m_shouldUpdateVolumeSlider = {first, second}; }
    void SetNarrationPlayCallback(IHostCallback* callback) { m_narrationPlayCallback = callback; }
    void SetNarrationPlayingCallback(IHostCallback* callback) { m_narrationPlayingCallback = callback; }
    void SetNarrationStopCallback(IHostCallback* callback) { m_narrationStopCallback = callback; }
    void SetVolumeCallback(IHostCallback* callback) { m_volumeCallback = callback; }
    void PerformVolumeCallback();

    // Bytes a list or a string takes in a narration file.
    static uint64_t GetSerializedSize(const std::vector<std::string>& list);
    static uint64_t GetSerializedSize(const std::string& text);

private:
    bool IsSessionClient() const;
    // False when the library lacks the narration or its file cannot be opened; a
    // damaged file throws.
    bool ReadFromLibrary(const std::string& name, NarrationFile& narration);
    void Publish(uint8_t state);
    void Call(const HostCallbackRef& callback);
    void PrepareForPlaying(const std::string& name);
    void UpdateCountdown(float dt);
    void TakeSceneSnapshot(MultiplayerClient& client);
    void TakePreview(const Raster& picture);
    // False when the update ends here.
    bool PlaybackStep(float& dt);
    bool ApplyDueEntries();
    void ApplyEntry(TQ::FileHandle entry);
    void SendEntry(TQ::FileHandle entry, int32_t size);
    void PlaceViewer();
    void Spin(float dt);
    void FinishRestore();
    void StopAfterFailure(const char* what);

    INarrationHost& m_host;
    INarrationSession& m_session;
    StateSync::WorldState* m_worldState;
    NarrationLibrary* m_library;

    int32_t m_state = Idle;
    ProjectIO::DBAccessor m_currentDBAccessor;
    TQ::FileHandle m_stream;
    float m_nextTimeMultiplier = 1.0f;
    std::pair<bool, bool> m_areMenusDirty{false, false};
    std::pair<bool, bool> m_hidePrompt{false, false};
    bool m_isRedubbingAudio = false;
    std::string m_playingNarrationName;
    std::string m_recordingName;
    TQ::FileHandle m_redubStream;
    std::set<std::string> m_requiredSupplementalFiles;
    std::vector<char> m_audioBuffer;
    std::vector<char> m_entryBuffer;
    float m_elapsedSeconds = 0.0f;
    float m_fadeOutSeconds = 0.0f;
    float m_fadeInSeconds = 0.0f;
    float m_countdownSeconds = 0.0f;
    bool m_hasNewAudio = false;
    double m_lastAudioTime = -1.0;
    NarrationFile m_file;
    // The first update compares the client's state with this and counts a change.
    int32_t m_lastClientState = -1;
    int32_t m_recordingDurationSeconds = 0;
    std::vector<std::string> m_recordedProjects;
    bool m_hasAppliedViewerPosition = false;
    bool m_isThirdPerson = false;
    glm::vec3 m_lastViewerPosition{0.0f};
    HostCallbackRef m_narrationPlayingCallback;
    HostCallbackRef m_narrationPlayCallback;
    HostCallbackRef m_narrationStopCallback;
    HostCallbackRef m_volumeCallback;
    bool m_fastForwardPressed = false;
    std::pair<bool, bool> m_shouldUpdateVolumeSlider{false, false};
    bool m_isRestoringState = false;
    TQ::FileHandle m_preview;
    int32_t m_hideInterfaceFrames = 0;
};
