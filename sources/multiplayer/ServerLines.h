#pragma once

#include "multiplayer/MultiplayerServer.h"

#include <string>
#include <vector>

// The lines the room's TV shows while the local server runs: its name, "Users:",
// then one line per client with its address, port, loss and name.
std::vector<std::string> ServerLines(const std::string& serverName,
                                     const std::vector<MultiplayerServer::ClientInfo>& clients);
