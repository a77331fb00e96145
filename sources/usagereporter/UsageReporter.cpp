#include "usagereporter/UsageReporter.h"

#include "configsettings/ConfigManager.h"
#include "online/Service.h"
#include "online/UrlRequest.h"
#include "online/UrlResponse.h"
#include "online/backend/BackendService.h"
#include "taskmanager/taskmanager.h"
#include "tqframework/XorScramble.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqfilesystem/FileSystem.h"
#include "tqframework/tqfilesystem/JsonText.h"
#include "tqframework/tqfilesystem/WriteErrorText.h"
#include "usagereporter/BuildNumber.h"

#include <boost/filesystem/operations.hpp>
#include <json/json.h>

#include <ctime>
#include <optional>

// What the reporter shares with its background write and its upload's answer: the
// log as loaded at start, the key, the pending upload, and the one lock over the
// document and the file.
struct UsageReporter::Shared
{
    std::mutex mutex;
    Json::Value logDocument;
    std::string key;
    std::optional<WebUtils::UrlRequest> upload;
};

namespace
{
std::string ScrambledBytes(std::string text, const std::string& key)
{
    XorScramble(text.data(), text.size(), key.c_str());
    return text;
}

// The file's unscrambled text; nothing when it does not open.
std::optional<std::string> ReadLog(const std::string& key)
{
    TQ::FileHandle file =
        TQ::FileSystem::OpenFile(UsageReporter::kLogFileName, TQ::IFile::FILE_READ, TQ::Location::ProgramData);
    if (!file.Valid())
        return std::nullopt;
    std::string text = file.ReadAll();
    XorScramble(text.data(), text.size(), key.c_str());
    return text;
}

// Replaces the log with the bytes through a copy beside it, so that a full disk or a
// process that ends mid-write leaves the sessions of the last whole write.
void WriteLog(const std::string& bytes)
{
    // A file of this process's own: every engine of the machine adds to the same log.
    const boost::filesystem::path log =
        TQ::FileSystem::GetAbsolutePath(UsageReporter::kLogFileName, TQ::Location::ProgramData);
    boost::system::error_code ignored;
    boost::filesystem::create_directories(log.parent_path(), ignored);
    boost::filesystem::path temporary;
    TQ::FileHandle file = TQ::FileSystem::CreateFileBeside(log, temporary);
    if (!file.Valid())
    {
        LogMessage(LogWarning, "The usage log could not be written");
        return;
    }
    bool written = file.Write(bytes.data(), bytes.size());
    written = file.FlushAndCheck() && written;
    const int error = file.WriteError();
    file.Close();
    // Every user of the machine adds to the same log.
    if (written)
        TQ::FileSystem::GrantAllUsersFilePermission(temporary);
    boost::system::error_code renameError;
    if (written)
        boost::filesystem::rename(temporary, log, renameError);
    if (!written || renameError)
    {
        LogMessage(LogWarning, "The usage log could not be written: %s",
                   error != 0 ? TQ::WriteErrorText(error).c_str() : renameError.message().c_str());
        boost::filesystem::remove(temporary, ignored);
    }
}

std::string UtcTimeStamp()
{
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof(text), "%Y-%m-%dT%TZ", &utc);
    return text;
}

Json::Value SessionJson(const UsageReporter::Session& session)
{
    Json::Value value(Json::objectValue);
    value["license"] = session.licenseID;
    value["build"] = session.buildNumber;
    value["timestamp"] = session.startTimeStamp;
    value["runtime"] = session.runTime;
    value["logtimes"] = Json::Value(Json::objectValue);
    for (const auto& [name, seconds] : session.logTimes)
        value["logtimes"][name] = seconds;
    value["events"] = Json::Value(Json::objectValue);
    for (const auto& [name, count] : session.events)
        value["events"][name] = count;
    return value;
}
} // namespace

UsageReporter::UsageReporter(const std::string& buildText, const std::string& licenseID)
    : m_shared(std::make_shared<Shared>())
{
    m_session.licenseID = licenseID;
    m_session.buildNumber = buildText == UsageReports::kLocalBuild ? -1 : UsageReports::LeadingDigits(buildText);
    m_session.startTimeStamp = UtcTimeStamp();
    m_shared->key = ConfigManager::GetStringVariable(kLogKeySetting);
    if (m_shared->key.empty())
        LogMessage(LogWarning, "The setting \"%s\" is empty; the usage log is not scrambled", kLogKeySetting);
    if (TQ::FileSystem::IsFile(kLogFileName, TQ::Location::ProgramData))
    {
        LoadLogFile();
        UploadLog();
    }
    WriteSession();
}

UsageReporter::~UsageReporter()
{
    std::optional<WebUtils::UrlRequest> upload;
    {
        std::lock_guard<std::mutex> lock(m_shared->mutex);
        upload.swap(m_shared->upload);
    }
    if (upload)
        WebUtils::Service::GetInstance().Cancel(*upload);
}

void UsageReporter::LogEvent(const std::string& name)
{
    ++m_session.events[name];
}

void UsageReporter::UpdateLogTime(const std::string& name, float seconds)
{
    m_session.logTimes[name] += seconds;
}

void UsageReporter::Update(float dt)
{
    m_session.runTime += dt;
    m_secondsSinceWrite += dt;
    if (m_secondsSinceWrite > kWriteInterval)
        WriteSession();
}

void UsageReporter::LoadLogFile()
{
    std::lock_guard<std::mutex> lock(m_shared->mutex);
    m_shared->logDocument = Json::Value();
    const std::optional<std::string> text = ReadLog(m_shared->key);
    if (!text)
        return;
    Json::CharReaderBuilder builder;
    builder["collectComments"] = false;
    Json::Value document;
    std::string errors;
    if (!TQ::ParseJson(builder, *text, document, errors))
    {
        LogMessage(LogWarning, "Failed to parse log file: %s", errors.c_str());
        ZVLOG_LOCATION();
        LogMessage(LogWarning, "Any existing log data has been lost");
        ZVLOG_LOCATION();
        return;
    }
    // A document of another shape cannot take the sessions: it is dropped like
    // one that does not parse.
    if (!document.isObject() || !document["sessions"].isArray())
    {
        LogMessage(LogWarning, "Failed to parse log file: %s", "it holds no list of sessions");
        ZVLOG_LOCATION();
        LogMessage(LogWarning, "Any existing log data has been lost");
        ZVLOG_LOCATION();
        return;
    }
    m_shared->logDocument = std::move(document);
}

void UsageReporter::UploadLog()
{
    WebUtils::UrlRequest request;
    request.SetMethod(WebUtils::UrlRequest::MethodPost);
    request.SetUrl(Backend::ServerAppUrl({"reportUsage"}));
    // Offline, the log simply waits for a later start.
    request.SetQuietFailure(true);
    {
        std::lock_guard<std::mutex> lock(m_shared->mutex);
        const std::optional<std::string> text = ReadLog(m_shared->key);
        if (!text)
            return;
        request.SetData(*text);
        m_shared->upload = request;
    }
    request.SetOnFinished([shared = m_shared](WebUtils::UrlResponsePtr response) {
        std::lock_guard<std::mutex> lock(shared->mutex);
        shared->upload.reset();
        if (!response || response->IsWithdrawn() || response->GetResponseCode() != 200)
            return;
        shared->logDocument = Json::Value();
        TQ::FileSystem::Delete(kLogFileName, TQ::Location::ProgramData);
    });
    request.SetOnWithdrawn([shared = m_shared] {
        std::lock_guard<std::mutex> lock(shared->mutex);
        shared->upload.reset();
    });
    WebUtils::Service::GetInstance().AddRequest(request);
}

void UsageReporter::WriteSession()
{
    std::string text;
    {
        std::lock_guard<std::mutex> lock(m_shared->mutex);
        Json::Value document = m_shared->logDocument;
        if (!document.isObject())
            document = Json::Value(Json::objectValue);
        if (!document["sessions"].isArray())
            document["sessions"] = Json::Value(Json::arrayValue);
        document["sessions"].append(SessionJson(m_session));
        text = Json::StyledWriter().write(document);
    }
    m_secondsSinceWrite = 0.0f;
    TaskManager::GetInstance().PushBack(new Task([shared = m_shared, text = std::move(text)](Task::OnComplete&) {
        std::lock_guard<std::mutex> lock(shared->mutex);
        WriteLog(ScrambledBytes(text, shared->key));
    }));
}
