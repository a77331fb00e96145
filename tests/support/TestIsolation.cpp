#include "support/TestIsolation.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <vector>

extern char** environ;
// The sanitizers' live-heap report, present in the sanitizer build only.
extern "C" void __sanitizer_print_memory_profile(size_t top_percent, size_t max_contexts) __attribute__((weak));

namespace ZvTest
{
namespace
{
std::vector<TestIsolation::Probe>& Probes()
{
    static std::vector<TestIsolation::Probe> s_probes;
    return s_probes;
}

std::map<std::string, std::string> Environment()
{
    std::map<std::string, std::string> variables;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry)
    {
        const char* equals = std::strchr(*entry, '=');
        if (equals != nullptr)
            variables.emplace(std::string(*entry, static_cast<size_t>(equals - *entry)), std::string(equals + 1));
    }
    return variables;
}

std::string WorkingFolder()
{
    std::vector<char> buffer(4096);
    return getcwd(buffer.data(), buffer.size()) != nullptr ? std::string(buffer.data()) : std::string();
}

// Set by the engine itself for the whole process, once: the audio library's own
// messages stay off.
bool IsProcessSetting(const std::string& name)
{
    return name == "ALSOFT_LOGLEVEL";
}

// Puts the environment back as it was and says what differed.
std::string RestoreEnvironment(const std::map<std::string, std::string>& before)
{
    std::string changes;
    const std::map<std::string, std::string> after = Environment();
    for (const auto& [name, value] : after)
    {
        if (IsProcessSetting(name))
            continue;
        const auto old = before.find(name);
        if (old == before.end())
        {
            changes += " " + name + " (set)";
            unsetenv(name.c_str());
        }
        else if (old->second != value)
        {
            changes += " " + name + " (changed)";
            setenv(name.c_str(), old->second.c_str(), 1);
        }
    }
    for (const auto& [name, value] : before)
        if (after.find(name) == after.end() && !IsProcessSetting(name))
        {
            changes += " " + name + " (removed)";
            setenv(name.c_str(), value.c_str(), 1);
        }
    return changes;
}

// The process state that one test or one suite started with.
struct SavedState
{
    std::map<std::string, std::string> environment;
    std::string folder;
    std::vector<std::string> probes;
};

SavedState SaveState()
{
    SavedState state;
    state.environment = Environment();
    state.folder = WorkingFolder();
    for (const TestIsolation::Probe& probe : Probes())
        state.probes.push_back(probe.save(true));
    return state;
}

// Puts the state back and says what could not be.
std::vector<std::string> RestoreState(const SavedState& state)
{
    std::vector<std::string> failures;
    RestoreEnvironment(state.environment);
    if (!RestoreEnvironment(state.environment).empty())
        failures.push_back("the environment could not be put back as it was before");
    if (WorkingFolder() != state.folder && chdir(state.folder.c_str()) != 0)
        failures.push_back("could not go back to the working folder " + state.folder);
    const std::vector<TestIsolation::Probe>& probes = Probes();
    for (size_t i = 0; i < probes.size() && i < state.probes.size(); ++i)
    {
        if (probes[i].save(false) == state.probes[i])
            continue;
        probes[i].restore(state.probes[i]);
        if (probes[i].save(false) != state.probes[i])
            failures.push_back(probes[i].name + " could not be put back as it was before");
    }
    return failures;
}

// Runs before the result printer: what a test left behind is one of its failures.
// A process of its own gave every test a fresh environment, working folder and
// probed state: each is put back after each test, and checked. What a suite's
// SetUpTestSuite set up is put back after the suite's last test.
class StateCheck : public testing::EmptyTestEventListener
{
public:
    void OnTestSuiteStart(const testing::TestSuite&) override { m_suite = SaveState(); }

    void OnTestStart(const testing::TestInfo&) override { m_test = SaveState(); }

    void OnTestEnd(const testing::TestInfo&) override
    {
        for (const std::string& failure : RestoreState(m_test))
            ADD_FAILURE() << failure << " the test";
    }

    void OnTestSuiteEnd(const testing::TestSuite& suite) override
    {
        for (const std::string& failure : RestoreState(m_suite))
            ADD_FAILURE() << failure << " the suite " << suite.name();
    }

private:
    SavedState m_suite;
    SavedState m_test;
};

// With ZV_TEST_MEMORY_PROFILE set, the live heap's largest allocation sites after
// each test: what a test leaves allocated grows the processes of a batch.
class MemoryProfile : public testing::EmptyTestEventListener
{
public:
    void OnTestEnd(const testing::TestInfo& info) override
    {
        if (__sanitizer_print_memory_profile == nullptr)
            return;
        std::cout << "[ MEMORY   ] after " << info.test_suite_name() << "." << info.name() << std::endl;
        __sanitizer_print_memory_profile(80, 12);
    }
};

// Runs after the result printer: in a batch, a failed test ends its process, so
// that what it left behind cannot reach the tests after it; the runner starts them
// in a fresh process.
class StopAfterFailure : public testing::EmptyTestEventListener
{
public:
    void OnTestEnd(const testing::TestInfo& info) override
    {
        if (!info.result()->Failed())
            return;
        std::cout << "[ BATCHSTOP ] " << info.test_suite_name() << "." << info.name() << std::endl;
        std::fflush(nullptr);
        std::_Exit(1);
    }
};
} // namespace

void TestIsolation::Install()
{
    // GoogleTest tells the end of a test to its listeners in the reverse order of
    // their start: the state check comes last, so that it ends first (its failures
    // reach the printed result), and the stop comes first, so that it ends last.
    testing::TestEventListeners& listeners = testing::UnitTest::GetInstance()->listeners();
    testing::TestEventListener* printer = listeners.Release(listeners.default_result_printer());
    const char* batch = std::getenv("ZV_TEST_BATCH");
    if (batch != nullptr && std::strcmp(batch, "1") == 0)
        listeners.Append(new StopAfterFailure());
    if (printer != nullptr)
        listeners.Append(printer);
    listeners.Append(new StateCheck());
    if (std::getenv("ZV_TEST_MEMORY_PROFILE") != nullptr)
        listeners.Append(new MemoryProfile());
}

void TestIsolation::AddProbe(Probe probe)
{
    Probes().push_back(std::move(probe));
}
} // namespace ZvTest
