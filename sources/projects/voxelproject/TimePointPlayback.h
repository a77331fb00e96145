#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class IProjectHost;

// What playback needs of the project it plays.
class ITimePointTarget
{
public:
    virtual ~ITimePointTarget() = default;
    virtual int GetFrameCount() const = 0;
    virtual void SetOctreeFrame(int frame) = 0;
    virtual int GetCountOfMissingBlock() const = 0;
};

// Time-point selection and movie playback of a voxel project: a chosen rate, forward
// with looping or back and forth, never stepping before the current time point's
// blocks have arrived.
class TimePointPlayback
{
public:
    enum LoadState : int
    {
        NothingLoaded = 0,
        Loading = 1,
        Idle = 2,
    };

    static constexpr int kDefaultRateIndex = 5;

    TimePointPlayback(ITimePointTarget& target, IProjectHost* host, bool attached);

    void LoadFrame(int index, bool share);
    void LoadFirstFrame();
    void LoadNextFrame() { SwitchFrame(true); }
    void LoadPreviousFrame() { SwitchFrame(false); }
    void SetPlayState(bool playing, bool share);
    void ToggleLoop() { m_looping = !m_looping; }
    void SetFrameHzIndex(int index, bool share);
    void ResetFrameHz();
    void UpdateKeyFrameTime();
    // Restores a stored rate index; one outside the table falls back to the default.
    void SetStoredFrameHzIndex(int index);
    void ResetClock();

    // Per frame: advance the clock; after the octree's update note arrival; step.
    void AdvanceClock(float seconds);
    void NoteLoaded();
    void MovieStep();

    int GetCurrentFrameId() const { return m_current; }
    int GetAltFrameId() const { return m_alt; }
    void SetAltFrameId(int id) { m_alt = id; }
    bool IsPlaying() const { return m_playing; }
    bool IsLooping() const { return m_looping; }
    bool IsMovieStalling() const { return m_stalling; }
    bool AreMovieControlsDirty() const { return m_controlsDirty; }
    void SetAreMovieControlsDirty(bool dirty) { m_controlsDirty = dirty; }
    int GetLoadState() const { return m_loadState; }
    bool IsBusy() const { return m_loadState != Idle; }
    int GetFrameHzIndex() const { return m_rateIndex; }
    int GetFrameHzIndexEnd() const { return int(m_rates.size()); }
    float GetFrameHzValue() const { return m_rates[size_t(m_rateIndex)]; }
    const std::vector<float>& GetRates() const { return m_rates; }

    // Shared movie state from the session or a narration.
    void ApplySharedMovie(bool playing, int rateIndex, int frame);

private:
    void SwitchFrame(bool forward);
    int Wrap(int index) const;

    ITimePointTarget& m_target;
    IProjectHost* m_host;
    bool m_attached;
    int m_current = -1;
    int m_alt = 0;
    int m_lastSeen = -1;
    float m_position = 0.0f;
    bool m_playing = false;
    bool m_looping = true;
    bool m_forward = true;
    float m_clock = 0.0f;
    int m_loadState = NothingLoaded;
    bool m_stalling = false;
    bool m_controlsDirty = false;
    std::vector<float> m_rates{0.5f, 1.0f, 3.0f, 5.0f, 10.0f, 15.0f, 20.0f, 30.0f, 60.0f};
    int m_rateIndex = kDefaultRateIndex;
};
