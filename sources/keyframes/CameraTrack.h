#pragma once

#include "keyframes/CameraKeyValue.h"
#include "keyframes/ITrack.h"
#include "keyframes/TrackKeys.h"

#include <map>
#include <string>

class IKeyFrameHost;

// Camera poses: the intro fly-through. Writes to the store only once Load bound it.
class CameraTrack : public ITrack
{
public:
    using KeyMap = std::map<int32_t, KeyFrames::Key<CameraKeyValue>>;

    explicit CameraTrack(IKeyFrameHost* host);

    void Load(ProjectIO::DBAccessor db) override;
    void AddKeyFrame(int32_t time, int32_t hold, const glm::mat4& transform) override;
    bool MoveKeyFrame(int32_t fromTime, int32_t toTime, int32_t newHold) override;
    void Clear() override;
    void DeleteKeyFrame(int32_t time) override;
    void Draw(int32_t time) override;
    void ApplyKeyFrame(int32_t time) override;
    int32_t GetEndTime() const override { return m_keys.GetEndTime(); }
    KeyFrameSpan GetKeyFrameTime(int32_t time) const override { return m_keys.GetKeyFrameTime(time); }
    std::map<int32_t, int32_t> GetKeyFrames() const override { return m_keys.GetKeyFrames(); }

    CameraKeyValue Evaluate(int32_t time) const;

    // One blob under a full store key; a key the store lacks gives the fallback.
    // Bad bytes throw std::runtime_error.
    static KeyMap ReadKeyFrames(const ProjectIO::DBAccessor& db, const std::string& key, const KeyMap& fallback);
    static void WriteKeyFrames(ProjectIO::DBAccessor& db, const std::string& key, const KeyMap& keys);

private:
    void Save();

    bool m_isBound = false;
    IKeyFrameHost* m_host = nullptr;
    KeyFrames::TrackKeys<CameraKeyValue> m_keys;
};
