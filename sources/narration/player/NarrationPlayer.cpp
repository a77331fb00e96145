#include "narration/player/NarrationPlayer.h"

#include "hostcallback/HostCallback.h"
#include "datalibraries/NarrationLibrary.h"
#include "multiplayer/MultiplayerClient.h"
#include "narration/NarrationFileSerialisation.h"
#include "narration/player/NarrationHost.h"
#include "narration/player/NarrationSession.h"
#include "startup/StateProcessorRegister.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqfilesystem/FileSystem.h"

#include <ctime>

NarrationPlayer::NarrationPlayer(INarrationHost& host, INarrationSession& session, StateSync::WorldState* worldState,
                                 NarrationLibrary* library)
    : m_host(host), m_session(session), m_worldState(worldState), m_library(library),
      m_audioBuffer(kAudioBlockBytes, 0)
{
    // Playback applies records through the register's processors.
    if (StateProcessorRegister::m_processors.empty())
        StateProcessorRegister fill;
}

NarrationPlayer::~NarrationPlayer() = default;

bool NarrationPlayer::IsSessionClient() const
{
    return m_session.GetState() == MultiplayerClient::Connected;
}

void NarrationPlayer::Publish(uint8_t state)
{
    m_session.UpdateNarrationState(state);
}

void NarrationPlayer::Call(const HostCallbackRef& callback)
{
    if (callback)
        callback->PerformVoidCallback();
}

void NarrationPlayer::PerformVolumeCallback()
{
    Call(m_volumeCallback);
}

uint64_t NarrationPlayer::GetSerializedSize(const std::vector<std::string>& list)
{
    uint64_t size = 4;
    for (const std::string& text : list)
        size += 4 + text.size();
    return size;
}

uint64_t NarrationPlayer::GetSerializedSize(const std::string& text)
{
    return 4 + text.size();
}

std::string NarrationPlayer::GetTimeStampFilename()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[100] = {};
    std::strftime(text, sizeof(text) - 1, "%Y-%m-%d_%H-%M-%S", &local);
    return text;
}

std::string NarrationPlayer::GetCurrentRecordingName() const
{
    return m_stream.GetPath().string();
}

float NarrationPlayer::GetPlaybackPercentage() const
{
    if (!m_stream.Valid() || m_stream.GetSize() == 0)
        return 0.0f;
    return static_cast<float>(m_stream.Tell()) / static_cast<float>(m_stream.GetSize());
}

NarrationFile NarrationPlayer::ReadNarrationFile(const std::string& name)
{
    NarrationFile narration;
    ReadFromLibrary(name, narration);
    return narration;
}

bool NarrationPlayer::ReadFromLibrary(const std::string& name, NarrationFile& narration)
{
    const std::string fileName = name + ".zvn";
    if (!m_library || !m_library->HasFile(fileName))
    {
        LogMessage(LogWarning, "Narration Library does not contain file '%s'", fileName.c_str());
        ZVLOG_LOCATION();
        return false;
    }
    TQ::FileHandle file = TQ::FileSystem::OpenFile(m_library->GetPathFromFilename(fileName), TQ::IFile::FILE_READ,
                                                   TQ::Location::ProgramData);
    if (!file.Valid())
    {
        LogMessage(LogWarning, "Failed to open selected zvn file");
        ZVLOG_LOCATION();
        return false;
    }
    TQSerialisation::DeserialiseNarrationFile(file, narration);
    narration.narration.recording.Seek(0);
    return true;
}

std::vector<std::string> NarrationPlayer::GetRecordingNames() const
{
    std::vector<std::string> names;
    if (!m_library)
        return names;
    for (const boost::filesystem::path& path : m_library->GetFiles())
        names.push_back(path.stem().string());
    return names;
}

int NarrationPlayer::GetRecordingDurationSeconds(const std::string& name)
{
    return ReadNarrationFile(name).narration.narrationDurationSeconds;
}

std::vector<std::string> NarrationPlayer::GetRecordingRequiredProjects(const std::string& name)
{
    return ReadNarrationFile(name).projectNames;
}

std::vector<std::string> NarrationPlayer::GetRecordingRequiredSupplementalFiles(const std::string& name)
{
    return ReadNarrationFile(name).supplementaryFilePaths;
}
