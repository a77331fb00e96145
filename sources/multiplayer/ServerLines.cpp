#include "multiplayer/ServerLines.h"

#include <cstdio>

std::vector<std::string> ServerLines(const std::string& serverName,
                                     const std::vector<MultiplayerServer::ClientInfo>& clients)
{
    std::vector<std::string> lines;
    lines.push_back("<b>Running server: " + serverName + "</b>");
    lines.emplace_back("Users:");
    for (const MultiplayerServer::ClientInfo& client : clients)
    {
        char line[96];
        std::snprintf(line, sizeof(line), "%d.%d.%d.%d:%d \t loss: %d%% \t ",
                      static_cast<int>((client.ip >> 24) & 0xFF), static_cast<int>((client.ip >> 16) & 0xFF),
                      static_cast<int>((client.ip >> 8) & 0xFF), static_cast<int>(client.ip & 0xFF), client.port,
                      client.loss);
        lines.push_back(line + client.name);
    }
    return lines;
}
