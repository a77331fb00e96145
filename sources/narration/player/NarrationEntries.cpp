#include "narration/player/NarrationPlayer.h"

#include "configsettings/ConfigManager.h"
#include "datalibraries/SafeFileName.h"
#include "narration/player/NarrationHost.h"
#include "narration/player/NarrationSession.h"
#include "narration/player/SharedItems.h"
#include "network/Packet.h"
#include "network/UDPPacketHeader.h"
#include "startup/IStateProcessor.h"
#include "startup/StateProcessorRegister.h"
#include "tqframework/tqfilesystem/FileSystem.h"
#include "tqframework/tqfilesystem/MemoryFileAppenable.h"
#include "tqframework/tqfilesystem/MemoryFileNoCopy.h"
#include "tqframework/tqfilesystem/TQSerialisation.h"

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace
{
// The session datagram: tag, header, records.
constexpr size_t kDatagramBytes = 1400;
constexpr size_t kDatagramHeadBytes = 34;
constexpr int32_t kAudioRecordBytes = 4 + 4 + 8 + 4 + static_cast<int32_t>(NarrationPlayer::kAudioBlockBytes);
} // namespace

bool NarrationPlayer::ApplyDueEntries()
{
    if (m_stream.Tell() >= m_stream.GetSize())
        return false;
    double time = 0.0;
    TQSerialisation::ReadDouble(m_stream, time);
    while (time <= m_elapsedSeconds)
    {
        int32_t size = 0;
        TQSerialisation::ReadInt(m_stream, size);
        if (size < 0 || static_cast<size_t>(size) > m_stream.GetRemaining())
            throw std::runtime_error("an entry of " + std::to_string(size) + " bytes runs past the recording's end");
        m_entryBuffer.resize(static_cast<size_t>(size));
        if (size > 0 && !m_stream.Read(m_entryBuffer.data(), m_entryBuffer.size()))
            throw std::runtime_error("an entry could not be read");
        TQ::FileHandle entry(std::make_shared<TQ::MemoryFileNoCopy>(m_entryBuffer.data(), m_entryBuffer.size()),
                             boost::filesystem::path());
        if (m_isRedubbingAudio)
            RedubAudioBuffer(entry, m_redubStream, time, size);
        if (!IsSessionClient())
            ApplyEntry(entry);
        else
            SendEntry(entry, size);
        if (m_stream.Tell() >= m_stream.GetSize())
            return false;
        TQSerialisation::ReadDouble(m_stream, time);
    }
    // The entry not yet due is read again by the next update.
    m_stream.Seek(m_stream.Tell() - sizeof(double));
    return true;
}

void NarrationPlayer::ApplyEntry(TQ::FileHandle entry)
{
    if (!m_worldState)
        return;
    // An unknown id leaves no way to find the next record: the rest of the entry goes.
    while (entry.Tell() < entry.GetSize())
    {
        if (!StateProcessorRegister::TryProcessState(m_worldState, entry, false))
            break;
    }
    m_worldState->m_hasChanged = true;
}

void NarrationPlayer::SendEntry(TQ::FileHandle entry, int32_t size)
{
    const size_t n = static_cast<size_t>(size);
    if (n + kDatagramHeadBytes > kDatagramBytes)
    {
        m_session.WritePendingPacketFragments(entry);
        return;
    }
    if (n == 0)
        return;
    TQ::FileHandle datagram(std::make_shared<TQ::MemoryFileAppenable>(), boost::filesystem::path());
    datagram.Write("zv01", 4);
    UDPPacketHeader header;
    header.type = StateRecords;
    header.groupSize = 0;
    TQSerialisation::WriteUDPPacketHeader(datagram, header);
    datagram.Write(m_entryBuffer.data(), n);
    Network::Packet packet(datagram.GetPointerConst(), kDatagramHeadBytes + n);
    m_session.PushUpdatePacket(packet);
}

void NarrationPlayer::SetIsRedubbingAudio(bool redubbing)
{
    if (redubbing)
        m_redubStream = TQ::FileHandle(std::make_shared<TQ::MemoryFileAppenable>(),
                                       boost::filesystem::path(m_recordingName));
    m_isRedubbingAudio = redubbing;
}

void NarrationPlayer::UpdateAudioBuffer(const char* bytes, size_t length, double time)
{
    if (bytes)
        std::memcpy(m_audioBuffer.data(), bytes, std::min(length, m_audioBuffer.size()));
    if (time != m_lastAudioTime)
    {
        m_lastAudioTime = time;
        m_hasNewAudio = true;
    }
}

void NarrationPlayer::RedubAudioBuffer(TQ::FileHandle entry, TQ::FileHandle /*unused*/, double time,
                                       int32_t /*size*/)
{
    // Walking the records needs their processors: they alone know each length. The
    // scratch state swallows them; the playback applies the entry afterwards.
    StateSync::WorldState& scratch = StateProcessorRegister::GetScratchWorldState();
    std::vector<char> kept;
    while (entry.Tell() < entry.GetSize())
    {
        const size_t start = entry.Tell();
        uint32_t id = 0;
        TQSerialisation::ReadUInt(entry, id);
        entry.Seek(start);
        if (!StateProcessorRegister::TryProcessState(&scratch, entry, false))
            break;
        if (id == IStateProcessor::UserAudioBuffer)
            continue;
        const size_t end = entry.Tell();
        kept.insert(kept.end(), m_entryBuffer.data() + start, m_entryBuffer.data() + end);
    }
    if (!kept.empty())
    {
        TQSerialisation::WriteDouble(m_redubStream, time);
        TQSerialisation::WriteInt(m_redubStream, static_cast<int32_t>(kept.size()));
        m_redubStream.Write(kept.data(), kept.size());
    }
    entry.Seek(0);
    if (m_hasNewAudio)
    {
        TQSerialisation::WriteDouble(m_redubStream, time);
        TQSerialisation::WriteInt(m_redubStream, kAudioRecordBytes);
        TQSerialisation::WriteUInt(m_redubStream, IStateProcessor::UserAudioBuffer);
        TQSerialisation::WriteInt(m_redubStream, 0);
        TQSerialisation::WriteDouble(m_redubStream, time);
        TQSerialisation::WriteInt(m_redubStream, static_cast<int32_t>(kAudioBlockBytes));
        m_redubStream.Write(m_audioBuffer.data(), kAudioBlockBytes);
        m_hasNewAudio = false;
    }
}

void NarrationPlayer::PlaceViewer()
{
    if (!m_worldState)
        return;
    const glm::vec3 recorded =
        NarrationItems::ReadVec3(*m_worldState, offsetof(StateSync::GlobalState, narrationViewerPosition));
    if (recorded == m_lastViewerPosition)
        return;
    glm::vec3 look =
        NarrationItems::ReadVec3(*m_worldState, offsetof(StateSync::GlobalState, narrationViewerLookDirection));
    const bool client = IsSessionClient();
    if (look == glm::vec3(0.0f) && client)
        look = m_host.GetCameraDirection();
    const glm::mat4 head = NarrationItems::ReadMatrix(*m_worldState, offsetof(StateSync::GlobalState, headTransforms));
    const glm::vec3 headPosition(head[3]);
    glm::vec3 position = recorded;
    if (m_isRestoringState)
    {
        position = headPosition;
        look = -glm::vec3(head[2]);
    }
    if (!client)
    {
        if (m_host.ShouldUseVirtualDisplay())
        {
            const glm::vec2 l = glm::normalize(glm::vec2(look.x, look.y));
            const glm::vec4 forward = m_host.GetSceneMatrix() * glm::vec4(0.0f, 0.0f, -1.0f, 0.0f);
            const glm::vec2 g = glm::normalize(glm::vec2(forward.x, forward.y));
            float angle = std::asin(std::clamp(g.x * l.y - l.x * g.y, -1.0f, 1.0f));
            if (l.x * g.x + l.y * g.y < 0.0f)
                angle = static_cast<float>(M_PI) - angle;
            m_host.SetWorldRotation(angle);
            m_host.SetWorldPosition(position - m_host.GetHeadPosition() + m_host.GetWorldPosition());
            m_host.SetCameraPosition(m_host.GetEyePosition());
            const glm::mat4 world = m_host.GetWorldMatrix();
            m_host.SetCameraUp(glm::vec3(world * glm::vec4(0.0f, 1.0f, 0.0f, 0.0f)));
            m_host.SetCameraDirection(glm::vec3(world * glm::vec4(0.0f, 0.0f, -1.0f, 0.0f)));
        }
        else
        {
            m_host.SetWorldRotation(0.0f);
            m_host.SetCameraDirection(look);
            m_host.SetWorldPosition(position);
            m_host.SetCameraPosition(m_host.GetEyePosition());
        }
        m_host.UpdateCameraMatrices();
    }
    m_host.ResetVirtualDisplayPosition();
    m_hasAppliedViewerPosition = true;
    m_lastViewerPosition = recorded;
    m_isThirdPerson = glm::distance(headPosition, recorded) > 0.05f;
    if (m_isRestoringState)
    {
        if (m_isThirdPerson)
            m_host.SetDronePosition(recorded);
        m_host.SetDroneEnabled(m_isThirdPerson);
        const auto first = NarrationItems::ReadDynamic<std::vector<std::string>>(*m_worldState,
                                                                                  NarrationItems::kFirstToolSlot);
        const auto second = NarrationItems::ReadDynamic<std::vector<std::string>>(*m_worldState,
                                                                                   NarrationItems::kSecondToolSlot);
        if (!second.empty() && !second[0].empty())
            m_host.SelectTool(1, second[0]);
        if (!first.empty() && !first[0].empty())
            m_host.SelectTool(0, first[0]);
        StopPlaying();
    }
    Update(0.0);
}

void NarrationPlayer::Spin(float dt)
{
    if (!m_worldState ||
        NarrationItems::Read<uint8_t>(*m_worldState, offsetof(StateSync::GlobalState, spinOn)) == 0)
        return;
    const size_t offset = offsetof(StateSync::GlobalState, projectTransformation);
    glm::mat4 matrix = NarrationItems::ReadMatrix(*m_worldState, offset);
    const glm::vec3 translation(matrix[3]);
    matrix[3] = glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
    matrix = glm::translate(glm::mat4(1.0f), translation) *
             glm::rotate(glm::mat4(1.0f), -0.5f * dt, glm::vec3(0.0f, 0.0f, 1.0f)) * matrix;
    NarrationItems::WriteMatrix(*m_worldState, offset, matrix);
}

void NarrationPlayer::RecordVideo()
{
    m_host.StopKeyFrameSequence();
    // The name can come from an imported presentation: one file-name component only.
    std::string stem = DataLibraries::SafeFileName(m_playingNarrationName);
    if (stem.empty())
        stem = GetTimeStampFilename();
    const std::string base =
        TQ::FileSystem::GetAbsolutePath(boost::filesystem::path(stem), TQ::Location::UserVideos).string();
    std::string chosen = base;
    for (int suffix = 2; TQ::FileSystem::IsFile(boost::filesystem::path(chosen + ".mp4"), TQ::Location::WorkingDir);
         ++suffix)
        chosen = base + std::to_string(suffix);
    const int resolution = ConfigManager::GetIntVariable("videoCaptureResolution");
    const std::string mode = ConfigManager::GetStringVariable("videoCaptureMode");
    const bool stereo = mode == "Stereo for PC" || mode == "Stereo for Phone";
    m_host.StartVideoCapture(chosen, stereo ? resolution : resolution * 16 / 9, resolution);
}
