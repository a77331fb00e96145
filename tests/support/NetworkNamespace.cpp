#include "support/NetworkNamespace.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <net/if.h>
#include <sched.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace ZvTest
{
namespace
{
constexpr const char* kInsideVariable = "ZV_TEST_NETWORK_NAMESPACE";
// Exit statuses of the child before it runs the test.
constexpr int kNotPermitted = 77;
constexpr int kNoLoopback = 78;
constexpr int kNoProgram = 79;
// A test in its namespace starts engines and a room; it ends well within this.
constexpr std::chrono::minutes kChildLimit{12};

// Brings the namespace's own loopback interface up: every 127.x.y.z address is then
// this namespace's, as on a machine's loopback.
bool BringLoopbackUp()
{
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    ifreq request{};
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    bool up = ioctl(fd, SIOCGIFFLAGS, &request) == 0;
    request.ifr_flags = static_cast<short>(request.ifr_flags | IFF_UP | IFF_RUNNING);
    up = up && ioctl(fd, SIOCSIFFLAGS, &request) == 0;
    close(fd);
    return up;
}

void SkipForNoNamespace(int error)
{
    GTEST_SKIP() << "this machine permits no network namespace of the test's own (unshare -n: "
                 << std::strerror(error) << "; it needs root), which the test needs for addresses and ports of "
                 << "its own";
}

std::string ThisProgram()
{
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
    return length > 0 ? std::string(path, static_cast<size_t>(length)) : std::string();
}
} // namespace

bool IsInsideNetworkNamespace()
{
    const char* inside = std::getenv(kInsideVariable);
    return inside && std::strcmp(inside, "1") == 0;
}

bool AddNetworkAddress()
{
    if (!IsInsideNetworkNamespace())
        return false;
    const int made = std::system("ip link add zvnet0 type veth peer name zvnet1 && ip addr add 192.0.2.10/24 dev zvnet0 "
                                 "&& ip link set zvnet0 up && ip link set zvnet1 up && ip route add default dev zvnet0");
    if (made != 0)
        std::printf("The namespace has no network address besides the loopback: `ip` could not make one (%d)\n", made);
    return made == 0;
}

bool RunInNetworkNamespace()
{
    if (IsInsideNetworkNamespace())
        return false;
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    const std::string program = ThisProgram();
    if (!test || program.empty())
    {
        ADD_FAILURE() << "the test cannot be run again in a namespace: no program or no current test";
        return true;
    }
    // Everything the child needs is made before the fork: between fork and exec the
    // child of a process with threads may only make system calls.
    const std::string filter = std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name();
    std::vector<std::string> arguments{program, filter, "--gtest_also_run_disabled_tests"};
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::vector<std::string> environment{std::string(kInsideVariable) + "=1"};
    for (char** entry = environ; *entry; ++entry)
        if (std::strncmp(*entry, kInsideVariable, std::strlen(kInsideVariable)) != 0)
            environment.emplace_back(*entry);
    std::vector<char*> envp;
    for (std::string& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0)
    {
        ADD_FAILURE() << "no pipe: " << std::strerror(errno);
        return true;
    }

    const pid_t child = fork();
    if (child == 0)
    {
        // A group of its own, so that whatever it started can be ended with it.
        setpgid(0, 0);
        if (unshare(CLONE_NEWNET) != 0)
        {
            const int error = errno;
            (void)!write(report[1], &error, sizeof(error));
            _exit(kNotPermitted);
        }
        if (!BringLoopbackUp())
            _exit(kNoLoopback);
        execve(argv[0], argv.data(), envp.data());
        _exit(kNoProgram);
    }
    close(report[1]);
    if (child < 0)
    {
        close(report[0]);
        ADD_FAILURE() << "fork failed: " << std::strerror(errno);
        return true;
    }

    int status = 0;
    const auto end = std::chrono::steady_clock::now() + kChildLimit;
    pid_t ended = 0;
    while ((ended = waitpid(child, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (ended == 0)
    {
        kill(-child, SIGKILL);
        waitpid(child, &status, 0);
        close(report[0]);
        ADD_FAILURE() << "the test did not end within " << kChildLimit.count() << " minutes in its network namespace";
        return true;
    }
    int error = 0;
    const bool reported = read(report[0], &error, sizeof(error)) == sizeof(error);
    close(report[0]);
    // Whatever the test left running in its namespace goes with it.
    kill(-child, SIGKILL);

    if (WIFEXITED(status) && WEXITSTATUS(status) == kNotPermitted && reported)
    {
        SkipForNoNamespace(error);
        return true;
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return true;
    if (WIFEXITED(status) && WEXITSTATUS(status) == kNoLoopback)
        ADD_FAILURE() << "the namespace's loopback interface could not be brought up";
    else if (WIFEXITED(status) && WEXITSTATUS(status) == kNoProgram)
        ADD_FAILURE() << "the test program could not be started again in its namespace: " << program;
    else if (WIFEXITED(status))
        ADD_FAILURE() << "the test failed in its network namespace (exit status " << WEXITSTATUS(status)
                      << "); its output is above";
    else
        ADD_FAILURE() << "the test ended by signal " << WTERMSIG(status) << " in its network namespace";
    return true;
}
} // namespace ZvTest
