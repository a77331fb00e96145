#pragma once

#include <string>

// The two texts of "buildInfo.txt" and the build number derived from them.
struct StartupBuildInfo
{
    std::string build;
    std::string gitDescribe;

    // Reads lines "BUILD: <token>" and "GIT_DESCRIBE: <token>"; a later line of
    // either kind overrides an earlier one. Each line is logged as it stands.
    void Parse(const std::string& text);

    // 0 for "local", else the leading decimal digits (0 when there are none or
    // they do not fit an int).
    static int BuildNumber(const std::string& build);
};
