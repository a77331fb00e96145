#pragma once

#include "keyframes/ITrack.h"
#include "keyframes/TrackKeys.h"
#include "statesync/WorldState.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include <map>
#include <string>
#include <vector>

class IKeyFrameFlags;
class IKeyFrameHost;

// Snapshots of the shared state: the user's own key frames, kept in the project's
// metadata store whenever that store is open.
class WorldStateTrack : public ITrack
{
public:
    using KeyMap = std::map<int32_t, KeyFrames::Key<StateSync::WorldState>>;

    WorldStateTrack(IKeyFrameHost* host, IKeyFrameFlags* flags);

    void Load(ProjectIO::DBAccessor db) override;
    void AddKeyFrameWithState(int32_t time, int32_t hold, bool keepCurrentCamera) override;
    bool MoveKeyFrame(int32_t fromTime, int32_t toTime, int32_t newHold) override;
    void Clear() override;
    void DeleteKeyFrame(int32_t time) override;
    void Draw(int32_t time) override;
    void ApplyKeyFrame(int32_t time) override;
    int32_t GetEndTime() const override { return m_keys.GetEndTime(); }
    KeyFrameSpan GetKeyFrameTime(int32_t time) const override { return m_keys.GetKeyFrameTime(time); }
    std::map<int32_t, int32_t> GetKeyFrames() const override { return m_keys.GetKeyFrames(); }

    StateSync::WorldState Evaluate(int32_t time) const;
    bool HasRotationAt(int32_t time) const;

    // One blob under a full store key; a key the store lacks gives the fallback.
    // Bad bytes and blocks of a newer format throw std::runtime_error.
    static KeyMap ReadKeyFrames(const ProjectIO::DBAccessor& db, const std::string& key, const KeyMap& fallback);
    static void WriteKeyFrames(ProjectIO::DBAccessor& db, const std::string& key, const KeyMap& keys);

private:
    struct Marker
    {
        glm::vec3 position{0.0f};
        glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    };

    void Save();
    static Marker MarkerOf(const StateSync::WorldState& state);

    IKeyFrameHost* m_host = nullptr;
    IKeyFrameFlags* m_flags = nullptr;
    KeyFrames::TrackKeys<StateSync::WorldState> m_keys;
    std::vector<Marker> m_markers;
    Marker m_currentMarker;
    int32_t m_lastDrawnTime = 0;
};
