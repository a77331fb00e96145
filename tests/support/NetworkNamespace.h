#pragma once

#include <cstdint>
#include <string>

namespace ZvTest
{
// A test that needs addresses of its own (127.0.0.2, 127.0.1.20, ...) or the room's
// fixed ports runs in a network namespace made for it: its processes, the engines'
// and the room's, see only a loopback interface of their own, and nothing they bind
// meets another test or another user's room.
//
// In the test process as ctest starts it, RunInNetworkNamespace runs the current
// test again in a child program of its own inside a new namespace (unshare -n, which
// needs root) and takes over its result: a failure there fails the test here, and a
// machine that permits no namespaces skips the test with the reason. It returns true
// there, and the test returns. In the child it returns false at once, and the test
// goes on inside the namespace.
bool RunInNetworkNamespace();
// True in the child program that runs inside the namespace.
bool IsInsideNetworkNamespace();
// Inside the namespace: gives it a network interface of its own besides the loopback
// (one end of a virtual cable whose other end leads nowhere), with the address
// 192.0.2.10 and the default route, so that the machine has an address on a network
// as a user's has, and broadcasts go out there. Nothing leaves the namespace. False,
// with the reason on standard output, when the system's `ip` tool cannot make it.
bool AddNetworkAddress();
constexpr uint32_t kNamespaceNetworkAddress = 0xC000020A;
} // namespace ZvTest

// The first statement of a test that runs in a namespace of its own.
#define ZV_RUN_IN_NETWORK_NAMESPACE()                                                                                  \
    do                                                                                                                 \
    {                                                                                                                  \
        if (::ZvTest::RunInNetworkNamespace())                                                                         \
            return;                                                                                                    \
    } while (false)
