#include "keyframes/CameraTrack.h"

#include "keyframes/CameraMarker.h"
#include "keyframes/KeyFrameHost.h"
#include "keyframes/KeyFrameInterpolation.h"
#include "keyframes/TrackBlob.h"
#include "tqframework/camera/Camera.h"
#include "tqframework/camera/VRWorldTransform.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqfilesystem/MemoryFileAppenable.h"
#include "tqframework/tqfilesystem/MemoryFileNoCopy.h"
#include "tqframework/tqfilesystem/TQSerialisation.h"

#include <cmath>
#include <exception>
#include <memory>

namespace
{
constexpr const char* kCameraTrackName = "cameraValueTrack";
constexpr const char* kLegacyCameraTrackName = "cameraTrack";
// Start, sixteen floats, hold.
constexpr size_t kRecordSize = 72;

void WritePose(const TQ::FileHandle& file, const KeyPose& pose)
{
    for (int i = 0; i < 3; ++i)
        TQSerialisation::WriteFloat(file, pose.position[i]);
    for (const float v : {pose.rotation.x, pose.rotation.y, pose.rotation.z, pose.rotation.w})
        TQSerialisation::WriteFloat(file, v);
    TQSerialisation::WriteFloat(file, pose.scale);
}

KeyPose ReadPose(const TQ::FileHandle& file)
{
    KeyPose pose;
    for (int i = 0; i < 3; ++i)
        TQSerialisation::ReadFloat(file, pose.position[i]);
    TQSerialisation::ReadFloat(file, pose.rotation.x);
    TQSerialisation::ReadFloat(file, pose.rotation.y);
    TQSerialisation::ReadFloat(file, pose.rotation.z);
    TQSerialisation::ReadFloat(file, pose.rotation.w);
    TQSerialisation::ReadFloat(file, pose.scale);
    return pose;
}
} // namespace

CameraTrack::CameraTrack(IKeyFrameHost* host) : m_host(host)
{
}

CameraTrack::KeyMap CameraTrack::ReadKeyFrames(const ProjectIO::DBAccessor& db, const std::string& key,
                                               const KeyMap& fallback)
{
    return KeyFrames::ReadTrackBlob(db, key, fallback, kRecordSize, "camera",
                                    [](const TQ::FileHandle& file, CameraKeyValue& value) {
                                        value.first = ReadPose(file);
                                        value.second = ReadPose(file);
                                    });
}

void CameraTrack::WriteKeyFrames(ProjectIO::DBAccessor& db, const std::string& key, const KeyMap& keys)
{
    TQ::FileHandle file(std::make_shared<TQ::MemoryFileAppenable>(), {});
    TQSerialisation::WriteInt(file, static_cast<int32_t>(keys.size()));
    for (const auto& [start, entry] : keys)
    {
        TQSerialisation::WriteInt(file, start);
        WritePose(file, entry.value.first);
        WritePose(file, entry.value.second);
        TQSerialisation::WriteInt(file, entry.hold);
    }
    db.Put(key, std::string(file.GetPointerConst(), file.GetSize()));
}

void CameraTrack::Save()
{
    if (!m_isBound)
        return;
    std::string key;
    if (m_db.MakeKey(kCameraTrackName, key))
        WriteKeyFrames(m_db, key, m_keys.m_keys);
}

void CameraTrack::Load(ProjectIO::DBAccessor db)
{
    m_db = std::move(db);
    m_db.Delete(kLegacyCameraTrackName);
    m_keys.m_keys.clear();
    std::string key;
    if (m_db.MakeKey(kCameraTrackName, key))
    {
        try
        {
            m_keys.m_keys = ReadKeyFrames(m_db, key, KeyMap());
        }
        catch (const std::exception& error)
        {
            LogMessage(LogError, "The camera key frames of this project cannot be read: %s", error.what());
        }
    }
    m_isBound = true;
}

void CameraTrack::AddKeyFrame(int32_t time, int32_t hold, const glm::mat4& transform)
{
    CameraKeyValue value;
    value.first.position = glm::vec3(transform[3]);
    value.first.rotation = glm::quat_cast(transform);
    m_keys.InsertOrReplace(time, hold, value);
    Save();
}

bool CameraTrack::MoveKeyFrame(int32_t fromTime, int32_t toTime, int32_t newHold)
{
    const bool moved = m_keys.Move(fromTime, toTime, newHold);
    Save();
    return moved;
}

void CameraTrack::Clear()
{
    m_keys.m_keys.clear();
    if (m_isBound)
        m_db.Delete(kCameraTrackName);
}

void CameraTrack::DeleteKeyFrame(int32_t time)
{
    m_keys.Delete(time);
    Save();
}

CameraKeyValue CameraTrack::Evaluate(int32_t time) const
{
    const auto segment = m_keys.Locate(time);
    if (segment.value)
        return *segment.value;
    if (!segment.first)
        return CameraKeyValue();
    return KeyFrames::InterpolateCameraKey(segment.from, *segment.first, segment.to, *segment.second, time,
                                           *segment.before, *segment.after);
}

void CameraTrack::Draw(int32_t time)
{
    if (!m_host)
        return;
    int number = 1;
    for (const auto& [start, entry] : m_keys.m_keys)
    {
        const CameraKeyValue v = Evaluate(start);
        KeyFrames::DrawCameraMarker(*m_host, v.first.position, v.first.rotation, 255, 255, 255,
                                    " " + std::to_string(number++) + " ");
    }
    if (m_keys.m_keys.empty())
        return;
    const CameraKeyValue v = Evaluate(time);
    KeyFrames::DrawCameraMarker(*m_host, v.first.position, v.first.rotation, 200, 0, 0, std::string());
}

void CameraTrack::ApplyKeyFrame(int32_t time)
{
    if (!m_host)
        return;
    const CameraKeyValue v = Evaluate(time);
    const glm::vec3 d = KeyFrames::LookDirection(v.first.rotation);
    const bool screenSaver = m_host->IsScreenSaverOn();
    if (!m_host->ShouldUseVirtualDisplay() || screenSaver)
    {
        TQ::Camera* camera = m_host->GetCamera();
        TQ::VRWorldTransform* world = m_host->GetVRWorldTransform();
        if (camera)
            camera->SetDirection(d);
        // Looking straight up or down has no heading: the yaw stays as it is.
        if (world && (d.x != 0.0f || d.y != 0.0f))
            world->SetRotation(std::atan2(d.y, d.x));
        if (screenSaver)
        {
            if (camera)
                camera->SetPosition(v.first.position);
        }
        else if (world)
            world->SetPosition(v.first.position);
    }
    if (m_host->HasProject())
        m_host->SetFakeHeadPosition(v.first.position);
}
