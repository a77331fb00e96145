#pragma once

#include "platform/ipc/NNGPeers.h"

#include <nng/nng.h>

#include <cstddef>
#include <deque>
#include <string>
#include <vector>

// The local socket through which a desktop link reaches a running engine: the
// `zovista:` URL handler hands the link's text to it, and the engine reads the
// texts on its frame thread. The socket lives in the local channel's folder, is the
// user's alone, and closes a peer of another user before a byte of it is read.
namespace TQ::Platform
{
// The logical address; its folder follows the local channel's rules.
constexpr const char* kLinkAddress = "ipc:///Zovista_DDE";
// Bytes of a text that are read; the rest is cut off before anything looks at it.
constexpr size_t kMaxLinkTextBytes = 255;
// Larger messages are refused by the socket itself.
constexpr size_t kMaxLinkMessageBytes = 64 * 1024;

// The text a link message carries: its first 255 bytes, up to the first zero byte.
std::string ReadLinkText(const void* data, size_t size);

class LinkListener
{
public:
    LinkListener() = default;
    ~LinkListener();
    LinkListener(const LinkListener&) = delete;
    LinkListener& operator=(const LinkListener&) = delete;

    // Listens at the link address in the channel's folder (configuredFolder: the
    // setting, empty for the standard folder). False with the reason.
    bool Start(const std::string& configuredFolder, std::string& error);
    // Closes the socket and removes its file; nothing happens when it is not open.
    void Stop();
    bool IsListening() const { return m_open; }
    // After a failed Start: another running engine listens at the address.
    bool IsHeldByAnother() const { return m_heldByAnother; }
    // Every text that has arrived since the last call, oldest first, without
    // waiting. Each is acknowledged to its sender.
    std::vector<std::string> Poll();
    // Keeps what came of the last text (a room joined, a failure) for its sender, who
    // asks for it by sending the text again; it never waits.
    void Report(const std::string& outcome);

private:
    NNGPeers m_peers;
    nng_socket m_socket = NNG_SOCKET_INITIALIZER;
    bool m_open = false;
    bool m_heldByAnother = false;
    // The latest deliveries taken, so that one sent again is taken once.
    std::deque<std::string> m_deliveries;
    // The delivery of the last text taken; empty for a sender that did not mark it.
    std::string m_lastDelivery;
    // The report on it, the answer when its sender sends the text again.
    std::string m_lastReport;
};

// Hands the text to the engine listening in the channel's folder and waits up to
// timeoutMs for it to take the text. False with the reason when no engine listens,
// none takes the text in time, or the text is too large to send.
bool SendLink(const std::string& configuredFolder, const std::string& text, int timeoutMs, std::string& error);
// The same, and then waits up to outcomeTimeoutMs more for the engine's report of
// what came of the text (LinkListener::Report), sending the text again as the same
// delivery four times a second meanwhile, which the engine answers with its report
// once it has one. False with the reason when the text was not taken or no report came in
// time; the report itself in outcome.
bool SendLinkAndWait(const std::string& configuredFolder, const std::string& text, int timeoutMs,
                     int outcomeTimeoutMs, std::string& outcome, std::string& error);
} // namespace TQ::Platform
