#include "RoomCommand.h"

#include "ConsoleLog.h"
#include "RoomLookupService.h"

#include "multiplayer/MultiplayerServer.h"
#include "multiplayer/ServerSecretaryRelay.h"
#include "network/NetworkEndpoints.h"
#include "platform/netadapters/NetworkAdapters.h"
#include "platform/sockets/UDPSocket.h"
#include "platform/username/UserName.h"
#include "startup/StateProcessorRegister.h"

#include <atomic>
#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
struct RoomOptions
{
    std::string name;
    std::string code;
    int port = 0; // 0: the standard port, or the fallback where it may not be bound
};

volatile std::sig_atomic_t s_stopRequested = 0;

void RequestStop(int)
{
    s_stopRequested = 1;
}

std::string DottedText(uint32_t address)
{
    return std::to_string(address >> 24) + "." + std::to_string((address >> 16) & 0xFF) + "." +
           std::to_string((address >> 8) & 0xFF) + "." + std::to_string(address & 0xFF);
}

// Codes travel in links and URL paths: letters and digits only.
bool IsValidCode(const std::string& code)
{
    if (code.empty() || code.size() > 32)
        return false;
    for (const char c : code)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            return false;
    return true;
}

bool ParseOptions(const std::vector<std::string>& arguments, RoomOptions& options, std::string& error)
{
    for (size_t i = 0; i < arguments.size(); ++i)
    {
        const std::string& option = arguments[i];
        if (option != "--name" && option != "--port" && option != "--code")
        {
            error = "unknown argument \"" + option + "\"";
            return false;
        }
        if (i + 1 >= arguments.size())
        {
            error = option + " needs a value";
            return false;
        }
        const std::string& value = arguments[++i];
        if (option == "--name")
            options.name = value;
        else if (option == "--code")
            options.code = value;
        else
        {
            size_t used = 0;
            int port = 0;
            try
            {
                port = std::stoi(value, &used);
            }
            catch (const std::exception&)
            {
                used = 0;
            }
            if (used != value.size() || port < 1 || port > 65535)
            {
                error = "--port takes a number from 1 to 65535, not \"" + value + "\"";
                return false;
            }
            options.port = port;
        }
    }
    if (!options.code.empty() && !IsValidCode(options.code))
    {
        error = "--code takes up to 32 letters and digits, not \"" + options.code + "\"";
        return false;
    }
    if (options.name.size() > 64)
    {
        error = "--name takes at most 64 characters";
        return false;
    }
    return true;
}

// Whether this process may bind the datagram port on every interface.
bool CanBindDatagramPort(uint16_t port)
{
    // The failed bind's log line would read as an error: the command says what it does instead.
    const ConsoleQuiet quiet;
    const UDPSocket probe(port, kAnyAddress);
    return probe.IsBound();
}

void PrintRoom(const RoomOptions& options, uint16_t port, bool lookup)
{
    std::printf("Room \"%s\" is open on UDP port %u.\n", options.name.c_str(), unsigned(port));
    std::printf("Room code: %s\n", options.code.c_str());
    std::printf("Join from this machine: zovista link zovista:room:%s\n", options.code.c_str());
    if (lookup)
        std::printf("Room lookup for the code: http://127.0.0.1:%u (the \"serverAppAddress\" setting)\n",
                    unsigned(port));
    for (const uint32_t address : Platform::NetworkAddresses())
    {
        if (lookup)
            std::printf("On the network: address %s, room lookup http://%s:%u\n", DottedText(address).c_str(),
                        DottedText(address).c_str(), unsigned(port));
        else
            std::printf("On the network: address %s\n", DottedText(address).c_str());
    }
    std::printf("Press Ctrl+C to close the room.\n");
    std::fflush(stdout);
}

// Prints a line for each user who came or went since the last call.
void ReportRoster(MultiplayerServer& server, std::map<std::pair<uint32_t, int32_t>, bool>& known)
{
    std::map<std::pair<uint32_t, int32_t>, bool> now;
    for (const MultiplayerServer::ClientInfo& client : server.GetClientInfo())
        now[{client.ip, client.port}] = true;
    for (const auto& [user, _] : now)
        if (!known.count(user))
            std::printf("A user joined from %s:%d (%zu in the room).\n", DottedText(user.first).c_str(), user.second,
                        now.size());
    for (const auto& [user, _] : known)
        if (!now.count(user))
            std::printf("The user from %s:%d left (%zu in the room).\n", DottedText(user.first).c_str(), user.second,
                        now.size());
    std::fflush(stdout);
    known = std::move(now);
}
} // namespace

int RunRoom(const std::vector<std::string>& arguments)
{
    if (arguments.size() == 1 && (arguments[0] == "--help" || arguments[0] == "-h"))
    {
        std::printf("Usage: zovista room [--name NAME] [--port N] [--code CODE]\n");
        return 0;
    }
    RoomOptions options;
    std::string error;
    if (!ParseOptions(arguments, options, error))
    {
        std::fprintf(stderr, "zovista room: %s\nUsage: zovista room [--name NAME] [--port N] [--code CODE]\n",
                     error.c_str());
        return 2;
    }
    if (options.name.empty())
        options.name = Platform::GetUserName().empty() ? "Zovista room" : Platform::GetUserName();
    if (options.code.empty())
        options.code = ServerSecretaryRelay::GenerateAccessCode();

    Network::NetworkEndpoints endpoints;
    uint16_t port = static_cast<uint16_t>(options.port);
    if (port == 0)
        port = CanBindDatagramPort(endpoints.serverUDPPort) ? endpoints.serverUDPPort
                                                            : endpoints.fallbackServerUDPPort;
    if (!CanBindDatagramPort(port))
        return ReportFailure("room", "UDP port " + std::to_string(port) +
                                         " is in use or may not be used; name another with --port");
    endpoints.serverUDPPort = port;

    // The room's records are read by the state processors this build registers.
    if (StateProcessorRegister::GetProcessorHash().empty())
        StateProcessorRegister processors;

    RoomLookupService lookup({options.code, options.name, StateProcessorRegister::GetProcessorHash(), port});
    const bool lookupRuns = lookup.Start(port, error);
    if (!lookupRuns)
        std::fprintf(stderr, "zovista room: the room lookup does not run (%s); the room is found on the network "
                             "and by the room service only\n",
                     error.c_str());

    s_stopRequested = 0;
    std::signal(SIGINT, RequestStop);
    std::signal(SIGTERM, RequestStop);

    // The server logs its slot mask whenever a user comes or goes; the command says it
    // in words.
    HideConsoleLines("GL: Bit field:");
    MultiplayerServer server;
    server.SetEndpoints(endpoints);
    server.SetAccessCode(options.code);
    server.SetUpdateSecretary(false);
    {
        // Each port that cannot be had would say so in a line of its own; the command
        // says it once, below.
        const ConsoleQuiet quiet;
        server.Run(options.name);
    }
    // A room whose users' streams would reach another program does not open.
    const std::vector<uint16_t>& busy = server.GetUnavailablePorts();
    if (!busy.empty())
    {
        server.Stop();
        return ReportFailure("room", std::string("TCP ") + (busy.size() == 1 ? "port " : "ports ") +
                                         MultiplayerServer::DescribePorts(busy) + (busy.size() == 1 ? " is" : " are") +
                                         " in use by another program, and the room needs them for its users' "
                                         "streams; the room does not open");
    }
    PrintRoom(options, port, lookupRuns);

    std::map<std::pair<uint32_t, int32_t>, bool> roster;
    auto nextRoster = std::chrono::steady_clock::now();
    while (!s_stopRequested)
    {
        lookup.Poll();
        if (std::chrono::steady_clock::now() >= nextRoster)
        {
            ReportRoster(server, roster);
            lookup.SetUserCount(static_cast<int>(roster.size()));
            nextRoster = std::chrono::steady_clock::now() + std::chrono::milliseconds(250);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    server.Stop();
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    std::printf("The room is closed.\n");
    std::fflush(stdout);
    return 0;
}
