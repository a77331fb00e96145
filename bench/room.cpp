// A room under a lossy network: the session server in this process, ticked every
// 20 ms, with clients in processes of their own (room_client, beside this program)
// joining through a UDP relay on 127.0.0.1 that drops, duplicates and holds back
// datagrams. Every client moves its head every frame, then the room stands still for
// a few seconds and each client reports the heads it holds. Prints whether every
// client converged on the server's state, whether the server ever lost a client, the
// tick's mean, 99th percentile and longest duration, and the server's resident
// memory after the joins and at the end.
//
//   room [--clients n] [--seconds s] [--drop p] [--duplicate p] [--reorder p] [--seed n]
//
// Defaults: 31 clients, 600 seconds, 5 % dropped, 1 % duplicated, 1 % held back.

#include "LossyRoom.h"

#include "taskmanager/taskmanager.h"

#include <unistd.h>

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
    }
    char self[PATH_MAX] = {};
    const ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
    std::string folder = length > 0 ? std::string(self, static_cast<size_t>(length)) : std::string();
    folder = folder.substr(0, folder.rfind('/') + 1);
    options.clientProgram = folder + "room_client";
    TaskManager::GetInstance().SetThreadCount(2);

    const Room::Result result = Room::Run(options);
    std::printf("room, %.0f s moving, %.1f %% dropped, %.1f %% duplicated, %.1f %% held back, seed %u\n",
                options.movingSeconds, options.plan.drop * 100.0, options.plan.duplicate * 100.0,
                options.plan.reorder * 100.0, options.plan.seed);
    result.Print(stdout, options.clients);
    for (const std::string& report : result.reports)
        std::printf("  client: %s", report.empty() ? "(nothing)\n" : report.c_str());
    return result.converged == options.clients && result.ticksShort == 0 ? 0 : 1;
}
