#pragma once

#include "foundation/voxels/maskproofing/IMaskProofLogger.h"
#include "tqframework/tqfilesystem/FileHandle.h"

#include <cstdint>
#include <ctime>
#include <string>

// The CSV log of one proofreading session on a volume's masks, in the user's
// documents folder: a BEGIN line with the mask count, a line per merge and per
// deletion, and at the end the END count and the totals. Every line carries its own
// UTC time stamp. Frame thread only.
class MaskProofLogger final : public IMaskProofLogger
{
public:
    MaskProofLogger() = default;
    MaskProofLogger(const MaskProofLogger&) = delete;
    MaskProofLogger& operator=(const MaskProofLogger&) = delete;

    // Opens "<name>.csv" in the documents folder (emptying a file of that name).
    // The name is a plain file name: one holding a folder separator or "..", or
    // that cannot be created, is refused.
    bool BeginSession(const std::string& name, uint16_t startMaskCount);
    bool EndSession(uint16_t endMaskCount);
    bool LogMerge(uint16_t a, uint16_t b) override;
    bool LogDelete(uint16_t id) override;

    bool IsSessionRunning() const { return m_running; }
    // The counts of the running (or last) session; each session starts at 0.
    int32_t GetMergeCount() const { return m_mergeCount; }
    int32_t GetDeleteCount() const { return m_deleteCount; }
    int32_t GetTotalAdditions() const { return m_totalAdditions; }
    // Seconds since the running session began; 0 between sessions.
    double GetSessionDuration() const;
    double GetElapsedSeconds() const { return GetSessionDuration(); }

    // Now in UTC as "%Y-%m-%dT%TZ".
    static std::string GetTimestamp();

private:
    void WriteLine(const std::string& fields);

    TQ::FileHandle m_file;
    std::time_t m_startTime = 0;
    bool m_running = false;
    int32_t m_startMaskCount = 0;
    int32_t m_mergeCount = 0;
    int32_t m_deleteCount = 0;
    int32_t m_totalAdditions = 0;
};
