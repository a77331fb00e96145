#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

// Asks the maker's backend whether a newer build than the running one exists and,
// if so, the name of its installer. The check starts when the checker is made and
// the answers arrive on HTTP workers; the host reads the result, asks the user
// with AskShouldUpdate and fetches and starts the installer itself. The engine
// neither downloads nor runs an installer.
class VersionChecker
{
public:
    enum Status : int32_t
    {
        NoAnswerYet = 0,
        NoVersionInAnswer = 1,
        UpToDate = 2,
        UpdateAvailable = 3,
    };

    // The value under which the update question's "don't ask again" is remembered.
    static constexpr const char* kQuestionValueName = "ZovistaUpdate0";

    VersionChecker(const std::string& buildText, const std::string& licenseID);
    ~VersionChecker();
    VersionChecker(const VersionChecker&) = delete;
    VersionChecker& operator=(const VersionChecker&) = delete;

    // Queues one more latestVersion request; the status stays until it is answered.
    void CheckForUpdate();
    // Asks the user whether to install the new version: 6 yes, 7 no, 1 when the
    // user asked not to be asked again or nobody can be asked.
    int32_t AskShouldUpdate();

    int32_t GetBuildNumber() const { return m_buildNumber; }
    bool IsLocalBuild() const { return m_isLocalBuild; }
    // One of Status.
    int32_t IsUpdateAvailable() const;
    std::string GetUpdateInstallerName() const;

private:
    struct Shared;

    int32_t m_buildNumber = 0;
    std::string m_licenseId;
    bool m_isLocalBuild = false;
    std::shared_ptr<Shared> m_shared;
};
