#include "narration/player/NarrationPlayer.h"

#include "startup/IStateProcessor.h"
#include "startup/StateProcessorRegister.h"
#include "statesync/WorldState.h"
#include "tqframework/tqfilesystem/MemoryFileAppenable.h"
#include "tqframework/tqfilesystem/TQSerialisation.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace
{
// A voice record: id, slot, time, byte count, the samples.
constexpr int32_t kAudioRecordBytes = 4 + 4 + 8 + 4 + static_cast<int32_t>(NarrationPlayer::kAudioBlockBytes);
} // namespace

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
