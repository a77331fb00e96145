// Eight client processes in a room for a minute, through a relay on 127.0.0.1 that
// drops 5 % of the datagrams and duplicates or holds back 2 %: every client ends
// with the server's heads, and the server never loses one of them. The figures are
// printed; bench/room runs the long version.

#include "LossyRoom.h"

#include "taskmanager/taskmanager.h"

#include <gtest/gtest.h>

TEST(LossyRoom, EightClientsConvergeOnTheServersStateAndNoneIsDropped)
{
    TaskManager::GetInstance().SetThreadCount(2);
    Room::Options options;
    options.clients = 8;
    options.movingSeconds = 60.0;
    options.clientProgram = ZV_ROOM_CLIENT;
    const Room::Result result = Room::Run(options);
    result.Print(stdout, options.clients);

    EXPECT_EQ(result.joined, options.clients);
    EXPECT_EQ(result.ticksShort, 0);
    ASSERT_EQ(result.reports.size(), 8u);
    for (const std::string& report : result.reports)
        EXPECT_NE(report.find("slot "), std::string::npos) << report;
    EXPECT_EQ(result.converged, options.clients);
    // The relay did lose and disorder datagrams.
    EXPECT_GT(result.counts.dropped, result.counts.forwarded / 40);
    EXPECT_GT(result.counts.duplicated + result.counts.reordered, 0u);
}
