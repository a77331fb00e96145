#include "multiplayer/LocalRoomFinder.h"

#include "LoopbackRoom.h"

#include "startup/StateProcessorRegister.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
const ServerInfo* Listed(const LocalRoomFinder& finder, const std::string& name)
{
    const std::vector<ServerInfo>& rooms = finder.GetRooms();
    const auto found = std::find_if(rooms.begin(), rooms.end(), [&](const ServerInfo& room) { return room.name == name; });
    return found == rooms.end() ? nullptr : &*found;
}
} // namespace

// Two rooms of the network, one on each server port the finder asks: both are listed
// with their codes and the ports they answered from, each once however often they
// answer. A room that stops answering leaves the list once it has been silent for
// the finder's time; the other stays.
TEST(LocalRoomFinder, ListsTheRoomsThatAnswerAndDropsARoomThatStops)
{
    if (StateProcessorRegister::GetProcessorHash().empty())
        StateProcessorRegister processors;
    ZvTest::LoopbackRoom north;
    auto south = std::make_unique<ZvTest::LoopbackRoom>();
    ASSERT_TRUE(north.Start("North"));
    ASSERT_TRUE(south->Start("South"));
    south->GetServer().SetAccessCode("s0uth");

    Network::NetworkEndpoints endpoints;
    endpoints.serverUDPPort = north.GetEndpoints().serverUDPPort;
    endpoints.fallbackServerUDPPort = south->GetEndpoints().serverUDPPort;
    endpoints.discoveryAddress = ZvTest::kLoopbackAddress;
    LocalRoomFinder finder(endpoints);
    EXPECT_FALSE(finder.IsAsking());

    // Several rounds of requests: every room answers each of them.
    auto now = LocalRoomFinder::Clock::now();
    const auto start = now;
    ASSERT_TRUE(ZvTest::WaitFor(
        [&] { return now - start > 3 * LocalRoomFinder::kAskInterval && finder.GetRooms().size() >= 2; },
        [&] {
            now += std::chrono::milliseconds(10);
            finder.Refresh(now);
        }));
    EXPECT_TRUE(finder.IsAsking());
    ASSERT_EQ(finder.GetRooms().size(), 2u);
    const ServerInfo* northRoom = Listed(finder, "North");
    const ServerInfo* southRoom = Listed(finder, "South");
    ASSERT_TRUE(northRoom && southRoom);
    EXPECT_EQ(northRoom->address, ZvTest::kLoopbackAddress);
    EXPECT_EQ(northRoom->port, endpoints.serverUDPPort);
    EXPECT_EQ(northRoom->accessCode, "");
    EXPECT_EQ(southRoom->port, endpoints.fallbackServerUDPPort);
    EXPECT_EQ(southRoom->accessCode, "s0uth");
    EXPECT_EQ(southRoom->procHash, StateProcessorRegister::GetProcessorHash());

    south.reset();
    const auto stopped = now;
    ASSERT_TRUE(ZvTest::WaitFor(
        [&] { return now - stopped > LocalRoomFinder::kForgetAfter + 2 * LocalRoomFinder::kAskInterval; },
        [&] {
            now += std::chrono::milliseconds(10);
            finder.Refresh(now);
        }));
    ASSERT_EQ(finder.GetRooms().size(), 1u);
    EXPECT_NE(Listed(finder, "North"), nullptr);

    finder.Stop();
    EXPECT_FALSE(finder.IsAsking());
    EXPECT_EQ(finder.GetRooms().size(), 1u) << "the list stays until the finder asks again";
}

// The list says "In the room" for the room the client joined, however it was joined:
// by its link the room is known at the loopback address, or the address the lookup
// gave, and its port once it has answered; the list may have it at this machine's
// address on the network.
TEST(LocalRoomFinder, TheJoinedRoomIsKnownInTheListHoweverItWasJoined)
{
    const uint32_t loopback = 0x7F000001;
    const uint32_t own = 0xC0000205;
    const uint32_t other = 0xC0000209;
    const auto room = [](uint32_t address, uint16_t port, const std::string& name) {
        ServerInfo info;
        info.address = address;
        info.port = port;
        info.name = name;
        return info;
    };
    struct Case
    {
        const char* name;
        ServerInfo listed;
        ServerInfo joined;
        bool same;
    };
    const Case cases[] = {
        {"the same address and port", room(own, 27080, "Lab"), room(own, 27080, "Lab"), true},
        {"joined by link at the loopback, listed on the network", room(own, 27080, "Lab"),
         room(loopback, 27080, "Lab"), true},
        {"its port not known yet", room(own, 27080, "Lab"), room(loopback, 0, "Lab"), true},
        {"another port", room(own, 27080, "Lab"), room(loopback, 80, "Lab"), false},
        {"another name", room(own, 27080, "Lab"), room(loopback, 27080, "Other"), false},
        {"another machine", room(other, 27080, "Lab"), room(loopback, 27080, "Lab"), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LocalRoomFinder::IsJoinedRoom(c.listed, c.joined, {own}), c.same) << c.name;
}
