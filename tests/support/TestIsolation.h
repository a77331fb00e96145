#pragma once

#include <functional>
#include <string>

namespace ZvTest
{
// The suite runs several tests in one process (tests/support/test_batches.py).
// This listener hands each test the process state that a process of its own gave it:
// - the environment and the working folder are read before each test and put back
//   after it; a test fails when they cannot be put back;
// - further process state (the resource search paths, the settings store and its
//   file, the log sink, the message-box provider) is read and put back the same way
//   through probes (tests/support/main/ProcessStateProbes.cpp);
// - what a suite's SetUpTestSuite sets up is put back the same way after the suite;
// - when the runner asks for it (ZV_TEST_BATCH=1), the process ends right after a
//   failed test, so that the tests after it start in a fresh process.
class TestIsolation
{
public:
    // Installed once by the test programs' main.
    static void Install();

    // A piece of process state: `save` describes it as text and, with keep set
    // (when a test or a suite starts), keeps what it takes to put that state back;
    // `restore` puts back a kept state that `save` described. Probes are added once
    // per process, before the tests run (the test programs' main).
    struct Probe
    {
        std::string name;
        std::function<std::string(bool keep)> save;
        std::function<void(const std::string&)> restore;
    };
    static void AddProbe(Probe probe);
};
} // namespace ZvTest
