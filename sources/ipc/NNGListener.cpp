#include "ipc/NNGListener.h"

#include "ipc/ChannelSettings.h"
#include "ipc/CoreCommandHost.h"
#include "ipc/IpcCommandFactory.h"
#include "ipc/NNGCommand.h"
#include "core/Core.h"
#include "inworld/HUD.h"
#include "taskmanager/taskmanager.h"
#include "tqframework/logging/Logging.h"

#include <nng/protocol/pair0/pair.h>

#include <chrono>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

namespace
{
constexpr auto kRelayPace = std::chrono::milliseconds(10);
constexpr size_t kIdSize = 4;
// How long the window says that another engine holds the channel.
constexpr int kChannelHeldWarningMs = 12000;

uint32_t ReadLittleEndian32(const uint8_t* bytes)
{
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}
} // namespace

NNGListener::NNGListener(Core* core) : NNGListener(core, &NNGListener::CreateCommand)
{
}

NNGListener::NNGListener(Core* core, CommandFactory factory) : m_core(core), m_factory(std::move(factory))
{
    if (SetUp())
        m_thread = std::thread(&NNGListener::ListenLoop, this);
}

bool NNGListener::SetUp()
{
    if (nng_pair0_open(&m_socket) != 0)
    {
        LogMessage(LogError, "Failed to open listener NNG socket with pair protocol.");
        ZVLOG_LOCATION();
        return false;
    }
    m_socketOpen = true;

    std::string address;
    std::string reason;
    const bool resolved = ChannelSettings::ResolveAddress(address, reason);
    nng_listener listener = NNG_LISTENER_INITIALIZER;
    // The socket file is the user's alone, and peers of other users are turned away.
    const std::chrono::milliseconds handOver(ChannelSettings::kPeerHandOverMs);
    int started = NNG_EINVAL;
    if (!resolved || !m_peers.Watch(m_socket, true, handOver) ||
        nng_listener_create(&listener, m_socket, address.c_str()) != 0 ||
        nng_listener_set_int(listener, NNG_OPT_IPC_PERMISSIONS, 0600) != 0 ||
        (started = nng_listener_start(listener, 0)) != 0)
    {
        // The engine runs on without its script channel: one line says so.
        if (!resolved)
            LogMessage(LogWarning, "Failed to begin listening on NNG socket: %s", reason.c_str());
        else if (started == NNG_EADDRINUSE)
            SayChannelHeld(address);
        else
            LogMessage(LogWarning, "Failed to begin listening on NNG socket %s; scripts cannot reach this engine.",
                       address.c_str());
        return false;
    }
    if (nng_socket_set_ms(m_socket, NNG_OPT_RECVTIMEO, ChannelSettings::kReceiveTimeoutMs) != 0 ||
        nng_socket_set_ms(m_socket, NNG_OPT_SENDTIMEO, ChannelSettings::kSendTimeoutMs) != 0)
    {
        LogMessage(LogError, "Failed to set timeout for listening NNG socket.");
        ZVLOG_LOCATION();
        return false;
    }
    return true;
}

void NNGListener::SayChannelHeld(const std::string& address)
{
    // A second engine of the same user: the first keeps the channel and this one
    // goes on without it. What to set is said where the user looks.
    const std::string text = "Another Zovista engine of this user holds the local channel: hosts and scripts reach "
                             "that engine, not this one. To reach this one too, start it with ZV_IPC_FOLDER naming "
                             "a folder of its own.";
    LogMessage(LogWarning, "Failed to begin listening on NNG socket %s. %s", address.c_str(), text.c_str());
    if (!m_core)
        return;
    Core* core = m_core;
    const std::weak_ptr<int> alive = m_alive;
    TaskManager::GetInstance().PushMainThreadJob(new MainThreadJob([core, alive, text]() {
        if (alive.expired())
            return;
        if (HUD* hud = core->GetHUD())
            hud->ShowWarning(text, kChannelHeldWarningMs);
    }));
}

NNGListener::~NNGListener()
{
    m_stop = true;
    m_peers.StopHandOver();
    if (m_thread.joinable())
        m_thread.join();
    // Closing removes the socket file; the peers' callbacks have run by its end.
    if (m_socketOpen)
        nng_close(m_socket);
}

std::shared_ptr<NNGCommand> NNGListener::CreateCommand(uint32_t id, Core* core)
{
    // The commands drive the application; without one there is nothing to drive.
    if (!core)
        return nullptr;
    return IpcCommandFactory::Create(id, core, std::make_shared<CoreCommandHost>(*core));
}

void NNGListener::ListenLoop()
{
    while (!m_stop)
    {
        nng_msg* message = nullptr;
        if (nng_recvmsg(m_socket, &message, 0) != 0)
            continue;
        std::vector<uint8_t> request(static_cast<const uint8_t*>(nng_msg_body(message)),
                                     static_cast<const uint8_t*>(nng_msg_body(message)) + nng_msg_len(message));
        const uint32_t peer = nng_pipe_id(nng_msg_get_pipe(message));
        nng_msg_free(message);
        Serve(request.data(), request.size(), peer);
    }
}

void NNGListener::Serve(const uint8_t* request, size_t size, uint32_t peer)
{
    std::shared_ptr<NNGCommand> command;
    if (size < kIdSize || size > kMaxRequestSize)
        LogMessage(LogWarning, "Refused an IPC request of %zu bytes.", size);
    else if (!(command = m_factory(ReadLittleEndian32(request), m_core)))
        LogMessage(LogWarning, "No IPC command has the id %u.", ReadLittleEndian32(request));

    if (command)
    {
        std::vector<uint8_t> payload(request + kIdSize, request + size);
        bool executed = true;
        try
        {
            command->Execute(payload.empty() ? nullptr : payload.data(), payload.size());
        }
        catch (const std::exception& exception)
        {
            // A command that failed this way will not finish: the reply ends here.
            LogMessage(LogError, "IPC command %u failed: %s", ReadLittleEndian32(request), exception.what());
            ZVLOG_LOCATION();
            executed = false;
        }
        // A reply cut short by the listener's end or the peer's going gets no end
        // marker: the script must not take it for a whole one.
        if (executed && !Relay(*command, peer))
            return;
    }
    SendLine(kEndMarker, peer);
}

bool NNGListener::Relay(NNGCommand& command, uint32_t peer)
{
    while (!command.IsDone())
    {
        // A peer that came after this one has gone gets none of this reply.
        if (m_stop || !m_peers.IsPresent(peer))
            return false;
        if (command.HasMessage())
            SendLine(command.PopMessage(), peer);
        std::this_thread::sleep_for(kRelayPace);
    }
    return true;
}

void NNGListener::SendLine(const std::string& line, uint32_t peer)
{
    if (m_peers.Send(m_socket, line.c_str(), line.size() + 1, &m_stop, peer))
        return;
    std::printf("ERROR: Failed to send message via NNG.\n");
    std::fflush(stdout);
}
