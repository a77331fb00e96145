#pragma once

#include <json/value.h>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

// Records how the application is used, one session per run (build, start, running
// time, time spent with each pair of tools, event counts), in a scrambled local log
// ("metrics.json" in ProgramData) that the next start delivers to the backend. The
// log holds the undelivered sessions and a snapshot of the current one, rewritten
// in the background whenever more than 30 s of running time have passed, so a run
// that crashes still reaches the backend later.
//
// LogEvent, UpdateLogTime and Update belong to one thread at a time (the frame
// thread). The background write and the upload's answer hold the reporter's shared
// state, never the reporter, so destroying it with either pending is safe.
class UsageReporter
{
public:
    struct Session
    {
        std::string licenseID;
        int32_t buildNumber = 0;
        float runTime = 0.0f;
        std::string startTimeStamp;
        std::map<std::string, float> logTimes;
        std::map<std::string, int> events;
    };

    // The log file and the settings of the key and the backend.
    static constexpr const char* kLogFileName = "metrics.json";
    static constexpr const char* kLogKeySetting = "usageLogKey";
    // Running time between two rewrites of the log, in seconds.
    static constexpr float kWriteInterval = 30.0f;

    UsageReporter(const std::string& buildText, const std::string& licenseID);
    ~UsageReporter();
    UsageReporter(const UsageReporter&) = delete;
    UsageReporter& operator=(const UsageReporter&) = delete;

    void LogEvent(const std::string& name);
    void UpdateLogTime(const std::string& name, float seconds);
    void Update(float dt);

    const Session& GetSession() const { return m_session; }

private:
    struct Shared;

    void LoadLogFile();
    void UploadLog();
    void WriteSession();

    Session m_session;
    std::shared_ptr<Shared> m_shared;
    float m_secondsSinceWrite = 0.0f;
};
