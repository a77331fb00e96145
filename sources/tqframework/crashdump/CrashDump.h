#pragma once

#include <functional>
#include <memory>
#include <string>

// Turns a crash into two files and a message. While an instance exists, fatal
// signals and std::terminate are caught: a text report goes to
// "<folder>/<date>-(<hh>-<mm>)-<build>-<description>.dmp", the in-memory log,
// scrambled, to the same name with ".txt", the user is told where they are, and
// the post-mortem action runs. The process then ends; the crashed code never
// resumes. Copies share one installation, which ends with the last copy.
class CrashDump
{
public:
    // The key that scrambles the log dump unless the "crashLogKey" setting gives another.
    static constexpr const char* kDefaultLogKey = "Zv4kQ9mTx2LpW7rN3cHs8dFj5gBy6uEa1oVi0tRz-KqM.YwPn_SxJb+GeUl*AhCf";
    static constexpr const char* kLogKeySetting = "crashLogKey";

    CrashDump();

    // Replaces the one post-mortem action; it runs after the files are written.
    static void AddPostMortem(std::function<void()> action);
    // Also makes the folder, with every missing parent.
    static void SetPathForSavingCrashDumps(const std::string& folder);
    static void SetBuildNumber(const std::string& buildNumber, const std::string& buildDescription);
    // Writes the scrambled log dump now.
    static void DumpLog();
    // Takes the log key from the settings; call once they are loaded.
    static void LoadLogKeyFromSettings();

private:
    std::shared_ptr<void> m_installation;
};
