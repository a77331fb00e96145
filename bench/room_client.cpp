// One participant of a room run (bench/room, the lossy-room test): a session client
// without a window that joins the server through the given UDP port (the lossy relay
// in front of it) and its TCP ports, moves its head every frame at 60 frames per
// second until the first wall-clock time (milliseconds since 1970, the same for every
// client of the room), then stands still while the session settles and at the second
// time prints what it holds of the room:
//
//   room_client <udp port> <tcp base port> <stop moving at> <report at>
//
// prints "slot <s> slots <mask> heads <hash> frames <n>" and exits 0; exits 2 when
// it never joined or lost the server.

#include "RoomHeads.h"

#include "multiplayer/MultiplayerClient.h"
#include "support/LoopbackTransports.h"

#include <glm/gtc/type_ptr.hpp>

#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace
{
constexpr double kRoomFrameSeconds = 1.0 / 60.0;
} // namespace

int main(int argc, char** argv)
{
    if (argc < 5)
    {
        std::fprintf(stderr, "usage: room_client <udp port> <tcp base port> <stop moving at> <report at>\n");
        return 64;
    }
    Network::NetworkEndpoints endpoints;
    endpoints.serverUDPPort = static_cast<uint16_t>(std::atoi(argv[1]));
    endpoints.serverTCPBasePort = static_cast<uint16_t>(std::atoi(argv[2]));
    endpoints.clientTCPFirstPort = 0;
    endpoints.clientTCPLastPort = 0;
    endpoints.discoveryAddress = 0x7FFFFFFF;
    const auto stopMoving = std::chrono::system_clock::time_point(std::chrono::milliseconds(std::atoll(argv[3])));
    const auto report = std::chrono::system_clock::time_point(std::chrono::milliseconds(std::atoll(argv[4])));

    StateSync::WorldState live;
    MultiplayerClient client(&live);
    client.SetTransportFactory(ZvTest::LoopbackClientTransports());
    client.SetEndpoints(endpoints);
    client.SetVoiceKey("room-run-voice-key-0123456789abc");
    client.Init();
    ServerInfo server;
    server.address = ZvTest::kLoopbackAddress;
    client.Connect(server, "");

    auto next = std::chrono::steady_clock::now();
    auto lastFrame = next;
    int frame = 0;
    bool joined = false;
    for (;;)
    {
        const auto now = std::chrono::system_clock::now();
        if (now >= report)
            break;
        const int slot = client.GetUserId();
        joined = joined || slot > 0;
        if (slot > 0 && now < stopMoving)
        {
            float pose[16];
            RoomHeadPose(slot, frame, pose);
            client.UpdateHeadTransform(glm::make_mat4(pose));
        }
        // The frame's real length, as the application passes it: on a busy machine
        // frames take longer than a sixtieth of a second.
        const auto frameStart = std::chrono::steady_clock::now();
        client.Update(std::chrono::duration<float>(frameStart - lastFrame).count());
        lastFrame = frameStart;
        if (joined && !client.IsActiveState())
            break;
        ++frame;
        next += std::chrono::microseconds(static_cast<int64_t>(kRoomFrameSeconds * 1e6));
        std::this_thread::sleep_until(next);
    }
    const int slot = client.GetUserId();
    if (!joined || slot <= 0 || !client.IsActiveState())
    {
        std::printf("lost slot %d frames %d\n", slot, frame);
        client.Deinit();
        return 2;
    }
    const uint32_t slots = client.GetClientSlots();
    std::printf("slot %d slots %" PRIu32 " heads %016" PRIx64 " frames %d\n", slot, slots,
                RoomHeadsHash(live.GetGlobalBytes(), slots), frame);
    std::fflush(stdout);
    client.Deinit();
    return 0;
}
