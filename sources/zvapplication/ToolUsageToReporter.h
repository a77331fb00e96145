#pragma once

#include "toolchain/ToolchainServices.h"
#include "usagereporter/UsageReporter.h"

// The toolchain's time with each pair of tools, counted by the usage reporter.
class ToolUsageToReporter : public IToolUsageReporter
{
public:
    explicit ToolUsageToReporter(UsageReporter& reporter) : m_reporter(reporter) {}
    void UpdateLogTime(const std::string& key, float seconds) override { m_reporter.UpdateLogTime(key, seconds); }

private:
    UsageReporter& m_reporter;
};
