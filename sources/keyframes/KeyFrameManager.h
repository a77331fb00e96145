#pragma once

#include "keyframes/ITrack.h"
#include "keyframes/KeyFrameHost.h"
#include "projectfileio/metadata/DBAccessor.h"

#include <glm/vec3.hpp>

#include <array>
#include <cstdint>
#include <memory>
#include <utility>

class CameraTrack;
class WorldStateTrack;

// The key-frame time line: the intro fly-through (track 0, camera poses) and the
// user's key frames (track 1, world states), the current time and the length shown,
// playback and looping, stepping and dragging keys, the volume time point that
// matches the time, the spin's pivot handle and the high-quality mode of a
// key-frame video capture. Frame thread only.
class KeyFrameManager : public IKeyFrameFlags
{
public:
    static constexpr int32_t kMinimumTotalTime = 10000;

    explicit KeyFrameManager(IKeyFrameHost* host);
    ~KeyFrameManager() override;
    KeyFrameManager(const KeyFrameManager&) = delete;
    KeyFrameManager& operator=(const KeyFrameManager&) = delete;

    void Update(float dt);

    int32_t GetTime() const { return m_time; }
    int32_t GetLastTime() const { return m_lastTime; }
    int32_t GetTotalTime() const { return m_totalTime; }
    int32_t GetEndTime() const;
    void SetTime(int32_t time, bool apply);
    void JumpTimeToKeyFrame(int32_t track, bool forward);
    void SetTimeAndMoveKeyFrame(int32_t track, int32_t newTime);

    // Track 0 or 1; null for any other index.
    std::shared_ptr<ITrack> GetKeyFrameTrack(int32_t index) const;
    KeyFrameSpan GetKeyFrameTime(int32_t track) const;
    void DeleteCurrentKeyFrame(int32_t track);
    void DeleteAllKeyFrames();
    void ResetUserKeyFrames();
    void InjectDB(ProjectIO::DBAccessor db);

    bool GetAreKeyFramesActive() const { return m_areKeyFramesActive; }
    void SetAreKeyFramesActive(bool active) { m_areKeyFramesActive = active; }
    bool GetPlayIntroSequence() const { return m_playIntroSequence; }
    void SetPlayIntroSequence(bool play);
    bool GetPlayKeyFrameSequence() const { return m_playKeyFrameSequence; }
    void SetPlayKeyFrameSequence(bool play);
    bool GetShouldStartCapture() const override { return m_shouldStartCapture; }
    void SetShouldStartCapture(bool start) { m_shouldStartCapture = start; }
    bool GetIsCapturing() const override { return m_isCapturing; }
    void SetIsCapturing(bool on);
    bool GetUsePrevCamera() const override { return m_usePrevCamera; }
    void SetUsePrevCamera(bool use) override { m_usePrevCamera = use; }
    std::pair<bool, bool> GetAreMenusDirty() const { return m_menusDirty; }
    void SetAreMenusDirty(bool first, bool second);
    void SetAreMenusDirty(bool dirty) { SetAreMenusDirty(dirty, dirty); }
    bool GetShowRotationHandle() const { return m_showRotationHandle; }
    void SetShowRotationHandle(bool show);
    glm::vec3 GetRotationDirection() const;
    void ResetCameraTransformation();

    // Saves and restores a project's "Performance" value and lens distortion around a
    // high-quality capture.
    void SaveStrideAndFoveation(bool attached);
    void RecoverStrideAndFoveation(bool attached);
    // The slot of the two above that a project of the application takes: 0 the main
    // project, 1 the attached one, -1 a project the application does not hold.
    int GetProjectSlot(const VoxelProject* project) const;

    CameraTrack& GetCameraTrack() const { return *m_cameraTrack; }
    WorldStateTrack& GetWorldStateTrack() const { return *m_worldStateTrack; }

private:
    void UpdateTotalTime();
    void LoadFrameAtTime();
    void DrawKeyFrames();
    void ApplyTracks();
    void UpdateRotationHandle();

    IKeyFrameHost* m_host = nullptr;
    ProjectIO::DBAccessor m_store;
    std::shared_ptr<CameraTrack> m_cameraTrack;
    std::shared_ptr<WorldStateTrack> m_worldStateTrack;
    bool m_playIntroSequence = false;
    bool m_playKeyFrameSequence = false;
    bool m_shouldStartCapture = false;
    bool m_isCapturing = false;
    bool m_usePrevCamera = false;
    bool m_areKeyFramesActive = false;
    int32_t m_time = 0;
    int32_t m_lastTime = 0;
    int32_t m_totalTime = kMinimumTotalTime;
    float m_remainder = 0.0f;
    std::array<float, 2> m_savedPerformance{-1.0f, -1.0f};
    std::array<bool, 2> m_savedDistortion{false, false};
    // Whether the slot's distortion was saved, so that only a saved setting is put back.
    std::array<bool, 2> m_hasSavedDistortion{false, false};
    std::pair<bool, bool> m_menusDirty{false, false};
    bool m_handleWasHeld = false;
    bool m_showRotationHandle = false;
};
