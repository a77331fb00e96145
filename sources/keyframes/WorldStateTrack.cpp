#include "keyframes/WorldStateTrack.h"

#include "configsettings/ConfigManager.h"
#include "keyframes/CameraMarker.h"
#include "keyframes/KeyFrameHost.h"
#include "keyframes/KeyFrameInterpolation.h"
#include "keyframes/TrackBlob.h"
#include "keyframes/WorldStateSnapshot.h"
#include "statesync/DynamicStateBlock.h"
#include "statesync/WorldStateSerialisation.h"
#include "tqframework/camera/Camera.h"
#include "tqframework/camera/VRWorldTransform.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqfilesystem/MemoryFileAppenable.h"
#include "tqframework/tqfilesystem/MemoryFileNoCopy.h"
#include "tqframework/tqfilesystem/TQSerialisation.h"

#include <cmath>
#include <cstring>
#include <exception>
#include <memory>
#include <stdexcept>

namespace
{
constexpr const char* kWorldStateTrackName = "worldStateTrack";
// The smallest record: start, the oldest fixed-record form, a slot count, hold.
constexpr uint64_t kSmallestRecord = 4 + 6556 + 8 + 4;

// The block's slot count without moving the stream.
uint64_t PeekSlotCount(const TQ::FileHandle& file)
{
    const size_t position = file.Tell();
    uint64_t slots = 0;
    TQSerialisation::ReadUInt64(file, slots);
    file.Seek(position);
    return slots;
}
} // namespace

WorldStateTrack::WorldStateTrack(IKeyFrameHost* host, IKeyFrameFlags* flags) : m_host(host), m_flags(flags)
{
}

WorldStateTrack::KeyMap WorldStateTrack::ReadKeyFrames(const ProjectIO::DBAccessor& db, const std::string& key,
                                                       const KeyMap& fallback)
{
    return KeyFrames::ReadTrackBlob(
        db, key, fallback, kSmallestRecord, "world-state",
        [](const TQ::FileHandle& file, StateSync::WorldState& state) {
            TQSerialisation::ReadWorldStateRecord(file, state.GetGlobalBytes());
            if (PeekSlotCount(file) > StateSync::DynamicStateBlock::kSlotCount)
                throw std::runtime_error("Cannot read this WorldState, which is from a newer version of Zovista");
            TQSerialisation::ReadWorldState(file, state.m_dynamicState);
        });
}

void WorldStateTrack::WriteKeyFrames(ProjectIO::DBAccessor& db, const std::string& key, const KeyMap& keys)
{
    TQ::FileHandle file(std::make_shared<TQ::MemoryFileAppenable>(), {});
    TQSerialisation::WriteInt(file, static_cast<int32_t>(keys.size()));
    for (const auto& [start, entry] : keys)
    {
        TQSerialisation::WriteInt(file, start);
        TQSerialisation::WriteWorldStateRecord(file, entry.value.GetGlobalBytes());
        TQSerialisation::WriteWorldState(file, entry.value.m_dynamicState);
        TQSerialisation::WriteInt(file, entry.hold);
    }
    db.Put(key, std::string(file.GetPointerConst(), file.GetSize()));
}

void WorldStateTrack::Save()
{
    if (!m_db.IsOpen())
        return;
    std::string key;
    if (m_db.MakeKey(kWorldStateTrackName, key))
        WriteKeyFrames(m_db, key, m_keys.m_keys);
}

void WorldStateTrack::Load(ProjectIO::DBAccessor db)
{
    m_db = std::move(db);
    m_keys.m_keys.clear();
    m_lastDrawnTime = -1;
    // A closing project hands over no store: there is nothing to read.
    std::string key;
    if (!m_db.IsOpen() || !m_db.MakeKey(kWorldStateTrackName, key))
        return;
    try
    {
        m_keys.m_keys = ReadKeyFrames(m_db, key, KeyMap());
    }
    catch (const std::exception& error)
    {
        // A damaged or newer track leaves the project without key frames; it still opens.
        LogMessage(LogError, "The key frames of this project cannot be read: %s", error.what());
    }
}

void WorldStateTrack::AddKeyFrameWithState(int32_t time, int32_t hold, bool keepCurrentCamera)
{
    const StateSync::WorldState* live = m_host ? m_host->GetWorldState() : nullptr;
    StateSync::WorldState s = live ? KeyFrames::SnapshotWorldState(*live) : StateSync::WorldState();

    if (keepCurrentCamera)
        m_lastDrawnTime = -1;
    else if (const auto start = m_keys.LastStartAtOrBefore(time, true))
        KeyFrames::SetFirstHeadTransform(s, KeyFrames::GetFirstHeadTransform(Evaluate(*start)));
    // With no key at or before the time the live head pose stays.

    if (m_flags && m_flags->GetUsePrevCamera())
    {
        if (m_keys.m_keys.empty())
        {
            m_flags->SetUsePrevCamera(false);
            return;
        }
        if (const auto start = m_keys.LastStartAtOrBefore(time, false))
            KeyFrames::SetFirstHeadTransform(s, KeyFrames::GetFirstHeadTransform(Evaluate(*start)));
        m_flags->SetUsePrevCamera(false);
    }

    m_keys.InsertOrReplace(time, hold, s);
    Save();
}

bool WorldStateTrack::MoveKeyFrame(int32_t fromTime, int32_t toTime, int32_t newHold)
{
    const bool moved = m_keys.Move(fromTime, toTime, newHold);
    Save();
    return moved;
}

void WorldStateTrack::Clear()
{
    m_keys.m_keys.clear();
    m_lastDrawnTime = -1;
    if (m_db.IsOpen())
        m_db.Delete(kWorldStateTrackName);
}

void WorldStateTrack::DeleteKeyFrame(int32_t time)
{
    m_keys.Delete(time);
    m_lastDrawnTime = -1;
    Save();
}

StateSync::WorldState WorldStateTrack::Evaluate(int32_t time) const
{
    const auto segment = m_keys.Locate(time);
    if (segment.value)
        return KeyFrames::SnapshotWorldState(*segment.value);
    if (!segment.first)
        return StateSync::WorldState();
    return KeyFrames::InterpolateWorldState(segment.from, *segment.first, segment.to, *segment.second, time,
                                            *segment.before, *segment.after);
}

bool WorldStateTrack::HasRotationAt(int32_t time) const
{
    return KeyFrames::ReadGlobal<int32_t>(Evaluate(time), KeyFrames::kRotationCountOffset) > 0;
}

WorldStateTrack::Marker WorldStateTrack::MarkerOf(const StateSync::WorldState& state)
{
    const glm::mat4 head = KeyFrames::GetFirstHeadTransform(state);
    return Marker{glm::vec3(head[3]), glm::quat_cast(glm::mat3(head))};
}

void WorldStateTrack::Draw(int32_t time)
{
    const bool moved = time != m_lastDrawnTime;
    const bool hasKeys = !m_keys.m_keys.empty();
    if (moved)
    {
        m_markers.clear();
        for (const auto& entry : m_keys.m_keys)
            m_markers.push_back(MarkerOf(Evaluate(entry.first)));
        if (hasKeys)
            m_currentMarker = MarkerOf(Evaluate(time));
    }
    if (m_host)
    {
        int number = 1;
        for (const Marker& marker : m_markers)
            KeyFrames::DrawCameraMarker(*m_host, marker.position, marker.rotation, 255, 255, 255,
                                        std::to_string(number++));
        if (hasKeys)
            KeyFrames::DrawCameraMarker(*m_host, m_currentMarker.position, m_currentMarker.rotation, 230, 0, 0,
                                        std::string());
    }
    if (moved && hasKeys)
        ApplyKeyFrame(time);
    m_lastDrawnTime = time;
}

void WorldStateTrack::ApplyKeyFrame(int32_t time)
{
    if (m_keys.m_keys.empty() || !m_host)
        return;
    const StateSync::WorldState e = Evaluate(time);
    if (StateSync::WorldState* live = m_host->GetWorldState())
    {
        KeyFrames::CopyWorldStateInto(*live, e);
        live->m_hasChanged = true;
    }
    const Marker pose = MarkerOf(e);

    if (m_flags && (m_flags->GetIsCapturing() || m_flags->GetShouldStartCapture()))
    {
        TQ::Camera* camera = m_host->GetCamera();
        if (camera)
        {
            camera->SetDirection(KeyFrames::LookDirection(pose.rotation));
            camera->SetPosition(pose.position);
            const std::string mode = ConfigManager::GetStringVariable("videoCaptureMode");
            TQ::VRWorldTransform* world = m_host->GetVRWorldTransform();
            const glm::vec3 d = camera->GetDirection();
            // Looking straight up or down has no heading: the yaw stays as it is.
            if (world && (mode == "Stereo for PC" || mode == "Stereo for Phone") && (d.x != 0.0f || d.y != 0.0f))
                world->SetRotation(std::atan2(d.y, d.x) - 1.5707964f);
        }
    }

    if (m_host->HasProject())
    {
        m_host->SetFakeHeadPosition(pose.position);
        m_host->SetCutPlaneHandsActive();
    }
}
