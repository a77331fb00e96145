#include "foundation/voxels/maskproofing/MaskProofLogger.h"

#include "tqframework/logging/Logging.h"
#include "tqframework/tqfilesystem/FileSystem.h"

#include <exception>
#include <mutex>

namespace
{
// The name becomes a file of the documents folder and nothing else.
bool IsPlainFileName(const std::string& name)
{
    return !name.empty() && name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
           name.find("..") == std::string::npos && name.find('\0') == std::string::npos;
}

bool Refuse(const std::string& message)
{
    LogMessage(LogError, "%s", message.c_str());
    ZVLOG_LOCATION();
    return false;
}
} // namespace

std::string MaskProofLogger::GetTimestamp()
{
    static std::mutex gmtimeMutex; // std::gmtime shares one result buffer
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    {
        std::lock_guard<std::mutex> lock(gmtimeMutex);
        utc = *std::gmtime(&now);
    }
    char text[32];
    std::strftime(text, sizeof(text), "%Y-%m-%dT%TZ", &utc);
    return text;
}

void MaskProofLogger::WriteLine(const std::string& fields)
{
    const std::string line = GetTimestamp() + "," + fields + "\n";
    m_file.Write(line.data(), line.size());
}

bool MaskProofLogger::BeginSession(const std::string& name, uint16_t startMaskCount)
{
    if (m_running || m_file.Valid())
        return Refuse("Could not begin MaskProofLogger session; another session is already running.");
    if (!IsPlainFileName(name))
    {
        m_file = TQ::FileHandle();
        return Refuse("Could not open log file with name " + name);
    }
    try
    {
        m_file = TQ::FileSystem::OpenFile(name + ".csv", TQ::IFile::FILE_WRITE, TQ::Location::Documents);
    }
    catch (const std::exception&)
    {
        // The documents folder could not be made.
        m_file = TQ::FileHandle();
    }
    if (!m_file.Valid())
        return Refuse("Could not open log file with name " + name);
    WriteLine("BEGIN," + std::to_string(startMaskCount));
    m_startMaskCount = startMaskCount;
    // A session's totals are its own edits only.
    m_mergeCount = 0;
    m_deleteCount = 0;
    m_running = true;
    m_startTime = std::time(nullptr);
    return true;
}

bool MaskProofLogger::LogMerge(uint16_t a, uint16_t b)
{
    if (!m_file.Valid())
        return Refuse("Could not log MERGE; no session is currently running.");
    WriteLine("MERGE," + std::to_string(a) + "," + std::to_string(b));
    ++m_mergeCount;
    return true;
}

bool MaskProofLogger::LogDelete(uint16_t id)
{
    if (!m_file.Valid())
        return Refuse("Could not log DELETE; no session is currently running.");
    WriteLine("DELETE," + std::to_string(id));
    ++m_deleteCount;
    return true;
}

bool MaskProofLogger::EndSession(uint16_t endMaskCount)
{
    if (!m_running || !m_file.Valid())
        return Refuse("Could not end MaskProofLogger session; no session is currently running.");
    WriteLine("END," + std::to_string(endMaskCount));
    WriteLine("TOTAL MERGE," + std::to_string(m_mergeCount));
    WriteLine("TOTAL DELETE," + std::to_string(m_deleteCount));
    // Signed 32-bit throughout: fewer masks at the end give a negative total.
    m_totalAdditions = int32_t(endMaskCount) + m_mergeCount + m_deleteCount - m_startMaskCount;
    WriteLine("TOTAL ADD," + std::to_string(m_totalAdditions));
    m_file.Flush();
    m_file = TQ::FileHandle();
    m_running = false;
    return true;
}

double MaskProofLogger::GetSessionDuration() const
{
    if (!m_running)
        return 0.0;
    return std::difftime(std::time(nullptr), m_startTime);
}
