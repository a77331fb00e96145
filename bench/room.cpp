// A room under a lossy network: the session server in this process, ticked every
// 20 ms, with clients in processes of their own (room_client, beside this program)
// joining through a UDP relay on 127.0.0.1 that drops, duplicates and holds back
// datagrams. Every client moves its head every frame, then the room stands still for
// a few seconds and each client reports the heads it holds. Prints whether every
// client converged on the server's state, whether the server ever lost a client, the
// tick's mean, 99th percentile and longest duration, and the server's resident
// memory after the joins, at most and at the end, with what the server held.
//
//   room [--clients n] [--seconds s] [--drop p] [--duplicate p] [--reorder p] [--seed n]
//        [--strangers s] [--stranger-rate n] [--stranger-joiners n]
//        [--stall-every n] [--stall-ms ms] [--send-pace-us us]
//
// Defaults: 31 clients, 600 seconds, 5 % dropped, 1 % duplicated, 1 % held back.
// --strangers runs room_stranger for up to s seconds after the warm-up: from 64 ports
// on 127.0.0.1, seeded by --seed, it sends the server junk datagrams, fragments that
// never complete and join requests (n a second, 2000 by default; --stranger-joiners of
// its ports, 8 by default, answer the challenge and take slots), and opens TCP
// connections that send junk, impossible lengths and messages never completed.
// --stall-every and --stall-ms hold the tick thread back after every n-th tick;
// --send-pace-us slows the server's send worker down, as a busy machine would.

#include "LossyRoom.h"

#include "taskmanager/taskmanager.h"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char** argv)
{
    Room::Options options;
    options.clients = 31;
    options.movingSeconds = 600.0;
    for (int i = 1; i + 1 < argc; i += 2)
    {
        const std::string name = argv[i];
        const double value = std::atof(argv[i + 1]);
        if (name == "--clients")
            options.clients = std::max(1, std::min(31, static_cast<int>(value)));
        else if (name == "--seconds")
            options.movingSeconds = std::max(1.0, value);
        else if (name == "--drop")
            options.plan.drop = value;
        else if (name == "--duplicate")
            options.plan.duplicate = value;
        else if (name == "--reorder")
            options.plan.reorder = value;
        else if (name == "--seed")
            options.plan.seed = static_cast<uint32_t>(value);
        else if (name == "--strangers")
            options.strangerSeconds = std::max(0.0, value);
        else if (name == "--stranger-rate")
            options.strangerRate = std::max(1, std::min(20000, static_cast<int>(value)));
        else if (name == "--stranger-joiners")
            options.strangerJoiners = std::max(0, std::min(64, static_cast<int>(value)));
        else if (name == "--stall-every")
            options.tickStallEvery = std::max(0, static_cast<int>(value));
        else if (name == "--stall-ms")
            options.tickStallMilliseconds = std::max(0, std::min(5000, static_cast<int>(value)));
        else if (name == "--send-pace-us")
            options.sendPaceMicroseconds = std::max(0, std::min(100000, static_cast<int>(value)));
    }
    char self[PATH_MAX] = {};
    const ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
    std::string folder = length > 0 ? std::string(self, static_cast<size_t>(length)) : std::string();
    folder = folder.substr(0, folder.rfind('/') + 1);
    options.clientProgram = folder + "room_client";
    options.strangerProgram = folder + "room_stranger";
    TaskManager::GetInstance().SetThreadCount(2);

    const Room::Result result = Room::Run(options);
    std::printf("room, %.0f s moving, %.1f %% dropped, %.1f %% duplicated, %.1f %% held back, seed %u\n",
                options.movingSeconds, options.plan.drop * 100.0, options.plan.duplicate * 100.0,
                options.plan.reorder * 100.0, options.plan.seed);
    if (options.strangerSeconds > 0)
        std::printf("  strangers for up to %.0f s, %d datagrams a second, %d joining ports\n", options.strangerSeconds,
                    options.strangerRate, options.strangerJoiners);
    if (options.tickStallEvery > 0 || options.sendPaceMicroseconds > 0)
        std::printf("  a stall of %d ms after every %d-th tick, %d us before each datagram sent\n",
                    options.tickStallMilliseconds, options.tickStallEvery, options.sendPaceMicroseconds);
    result.Print(stdout, options.clients);
    for (const std::string& report : result.reports)
        std::printf("  client: %s", report.empty() ? "(nothing)\n" : report.c_str());
    return result.converged == options.clients && result.ticksShort == 0 ? 0 : 1;
}
