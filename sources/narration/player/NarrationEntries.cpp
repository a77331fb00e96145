#include "narration/player/NarrationPlayer.h"

#include "narration/player/NarrationSession.h"
#include "network/Packet.h"
#include "network/UDPPacketHeader.h"
#include "startup/StateProcessorRegister.h"
#include "statesync/WorldState.h"
#include "tqframework/tqfilesystem/MemoryFileAppenable.h"
#include "tqframework/tqfilesystem/MemoryFileNoCopy.h"
#include "tqframework/tqfilesystem/TQSerialisation.h"

#include <memory>
#include <stdexcept>

namespace
{
// The session datagram: tag, header, records.
constexpr size_t kDatagramBytes = 1400;
constexpr size_t kDatagramHeadBytes = 34;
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
