#pragma once

#include "ipc/ChannelSettings.h"
#include "ipc/NNGCommand.h"
#include "ipc/NNGListener.h"
#include "platform/ipc/IpcEndpoint.h"

#include "support/ChannelFolder.h"

#include <gtest/gtest.h>
#include <nng/nng.h>
#include <nng/protocol/pair0/pair.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace ZvTest
{
// A command driven by the test: Execute records what it was given and runs the
// test's action, which may push lines and finish now or later.
class ScriptedCommand : public NNGCommand
{
public:
    using Action = std::function<void(ScriptedCommand&)>;
    explicit ScriptedCommand(Action action) : NNGCommand(nullptr), m_action(std::move(action)) {}

    void Execute(const void* data, size_t size) override
    {
        std::lock_guard<std::mutex> lock(s_mutex);
        s_calls.push_back({data == nullptr, size, data ? std::string(static_cast<const char*>(data), size) : ""});
        if (m_action)
            m_action(*this);
    }

    struct Call
    {
        bool null;
        size_t size;
        std::string bytes;
    };
    static std::vector<Call> Calls()
    {
        std::lock_guard<std::mutex> lock(s_mutex);
        return s_calls;
    }
    static void Forget()
    {
        std::lock_guard<std::mutex> lock(s_mutex);
        s_calls.clear();
    }

private:
    Action m_action;
    static inline std::mutex s_mutex;
    static inline std::vector<Call> s_calls;
};

// Ids from 1000 on have no command; the others run the test's action for the id, or
// finish at once without a line.
inline NNGListener::CommandFactory ScriptedCommands(std::function<ScriptedCommand::Action(uint32_t)> actions = {})
{
    return [actions](uint32_t id, Core*) -> std::shared_ptr<NNGCommand> {
        if (id >= 1000)
            return nullptr;
        ScriptedCommand::Action action = actions ? actions(id) : ScriptedCommand::Action();
        if (!action)
            action = [](ScriptedCommand& command) { command.SetFinished(); };
        return std::make_shared<ScriptedCommand>(action);
    };
}

// A peer that speaks the wire format directly and keeps every reply message whole.
class RawPeer
{
public:
    // At the channel's address, or at the given one.
    explicit RawPeer(std::string address = {})
    {
        std::string error;
        if (address.empty())
        {
            EXPECT_TRUE(ChannelSettings::ResolveAddress(address, error)) << error;
        }
        EXPECT_EQ(nng_pair0_open(&m_socket), 0);
        EXPECT_EQ(nng_socket_set_ms(m_socket, NNG_OPT_RECVTIMEO, 100), 0);
        EXPECT_EQ(nng_socket_set_ms(m_socket, NNG_OPT_SENDTIMEO, 5000), 0);
        EXPECT_EQ(nng_dial(m_socket, address.c_str(), nullptr, 0), 0) << address;
    }
    ~RawPeer() { nng_close(m_socket); }
    RawPeer(const RawPeer&) = delete;
    RawPeer& operator=(const RawPeer&) = delete;

    static std::string Request(uint32_t id, const std::string& payload)
    {
        std::string bytes(4, '\0');
        for (int i = 0; i < 4; ++i)
            bytes[i] = static_cast<char>(id >> (8 * i));
        return bytes + payload;
    }

    // Every message of the reply, the end marker included; stops at the marker or
    // after the limit.
    std::vector<std::string> Exchange(const std::string& request, std::chrono::seconds limit = std::chrono::seconds(30))
    {
        std::vector<std::string> messages;
        if (nng_send(m_socket, const_cast<char*>(request.data()), request.size(), 0) != 0)
            return messages;
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end)
        {
            char* buffer = nullptr;
            size_t size = 0;
            if (nng_recv(m_socket, &buffer, &size, NNG_FLAG_ALLOC) != 0)
                continue;
            messages.emplace_back(buffer, size);
            nng_free(buffer, size);
            if (messages.back() == std::string("\t", 2))
                break;
        }
        return messages;
    }

private:
    nng_socket m_socket = NNG_SOCKET_INITIALIZER;
};

inline const std::string kEndMarker("\t", 2);
} // namespace ZvTest
