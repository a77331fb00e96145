#include "presentations/player/PresentationManager.h"

#include "datalibraries/SafeFileName.h"
#include "presentations/player/PresentationHost.h"
#include "tqframework/logging/Logging.h"

#include <cmath>
#include <cstdio>

namespace
{
constexpr const char* kResultsHeader =
    "Explanation,Completed,Time (hrs:mins:secs),Chosen Answer,Correct Answer,Points Earned,Possible Points";

// Whole seconds, rounded, as hh:mm:ss (hours take more digits when they need them).
std::string HoursMinutesSeconds(float elapsedSeconds)
{
    const long long s = std::isfinite(elapsedSeconds) && elapsedSeconds > 0.0f ? std::llround(elapsedSeconds) : 0;
    char text[48];
    std::snprintf(text, sizeof(text), "%02lld:%02lld:%02lld", s / 3600, (s % 3600) / 60, s % 60);
    return text;
}

// A field as it stands, unless a comma, a quote or a line break in it would move the
// later fields into other columns or rows: then it is quoted, its quotes doubled.
std::string CsvField(const std::string& text)
{
    if (text.find_first_of(",\"\r\n") == std::string::npos)
        return text;
    std::string quoted = "\"";
    for (const char c : text)
    {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}
} // namespace

void PresentationManager::WriteResultsCsv()
{
    // The title comes from the file: one file-name component only.
    const std::string fileName = DataLibraries::SafeFileName(m_currentPresentation.header.title) + "_" +
                                 TQ::FileSystem::GenDateTimeSecStr() + ".csv";
    TQ::FileHandle file =
        TQ::FileSystem::OpenFile(boost::filesystem::path(fileName), TQ::IFile::FILE_WRITE, TQ::Location::Documents);
    if (!file.Valid())
        return;

    bool written = file.WriteString(kResultsHeader);
    for (const LearningModule::ExerciseInfo& info : m_host.GetCurrentLearningModule().GetExercises())
    {
        if (!info.exercise)
            continue;
        const IExercise::Results results = info.exercise->GetResults();
        const std::string row = "\n" + CsvField(results.explanation) + "," +
                                (info.exercise->GetIsCompleted() ? "Yes" : "No") + "," +
                                HoursMinutesSeconds(results.elapsedTimeSeconds) + "," +
                                CsvField(results.selectedAnswer) + "," + CsvField(results.correctAnswer) + "," +
                                std::to_string(results.earnedPoints) + "," + std::to_string(results.possiblePoints);
        written = written && file.WriteString(row);
    }
    file.Flush();
    file.Close();
    if (!written)
    {
        LogMessage(LogError, "The quiz results could not be written whole to \"%s\"", fileName.c_str());
        ZVLOG_LOCATION();
        return;
    }

    if (!m_host.IsLoggedIn() || !m_host.GetAutoBindSteamVR())
        return;
    const std::string localPath =
        TQ::FileSystem::GetAbsolutePath(boost::filesystem::path(fileName), TQ::Location::Documents).string();
    std::string key = m_host.GetUserID() + "/" + fileName;
    const std::string admin = m_host.GetAdminID();
    if (!admin.empty())
        key = admin + "/" + key;
    m_host.AddUploadTask(localPath, key);
}
