#pragma once

#include "platform/ipc/NNGPeers.h"

#include <nng/nng.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>

class Core;
class NNGCommand;

// The application's end of the local channel: a pair socket at the channel address,
// served by a thread of its own. Each request (a 32-bit little-endian command id and
// the command's payload) becomes an NNGCommand; the thread relays the command's
// reply lines as they appear and closes the reply with the end marker, a lone tab.
// Only processes of the same user may connect, one at a time: a connection that comes
// while another is held waits a moment for that one to go, and is turned away when it
// stays.
class NNGListener
{
public:
    using CommandFactory = std::function<std::shared_ptr<NNGCommand>(uint32_t id, Core* core)>;

    // Requests larger than this are answered with the end marker alone.
    static constexpr size_t kMaxRequestSize = 64 * 1024;
    // The reply's last message: a tab and its NUL.
    static constexpr char kEndMarker[] = "\t";

    explicit NNGListener(Core* core);
    // The same with the factory that turns ids into commands in place of CreateCommand.
    NNGListener(Core* core, CommandFactory factory);
    // Stops the thread within one receive time-out, also in the middle of a reply.
    ~NNGListener();
    NNGListener(const NNGListener&) = delete;
    NNGListener& operator=(const NNGListener&) = delete;

    // A new command of the id's kind; null for an id without a command.
    static std::shared_ptr<NNGCommand> CreateCommand(uint32_t id, Core* core);

    // The socket listens and the thread serves it.
    bool IsListening() const { return m_thread.joinable(); }
    // The body of the listener thread.
    void ListenLoop();

private:
    bool SetUp();
    // Says on the log and in the window that another engine listens at the address.
    void SayChannelHeld(const std::string& address);
    // The request came on the connection with the id peer; the reply goes to it alone.
    void Serve(const uint8_t* request, size_t size, uint32_t peer);
    // Passes the command's lines on until it is done (true), or until the peer has
    // gone or the listener stops (false).
    bool Relay(NNGCommand& command, uint32_t peer);
    // One reply message: the text and its NUL.
    void SendLine(const std::string& line, uint32_t peer);

    Core* m_core;
    CommandFactory m_factory;
    NNGPeers m_peers;
    nng_socket m_socket = NNG_SOCKET_INITIALIZER;
    bool m_socketOpen = false;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    // Lives as long as the listener (and so its core): a job it left for the frame
    // thread does nothing once the engine that queued it is gone.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};
