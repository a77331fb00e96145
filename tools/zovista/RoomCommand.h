#pragma once

#include <string>
#include <vector>

// zovista room [--name NAME] [--port N] [--code CODE]: runs a shared room's server
// in the foreground until Ctrl+C (or SIGTERM). It answers the network's discovery
// requests and, through its own lookup service on the TCP port of the same number,
// the lookup of its room code. Without --port it takes the standard datagram port
// when it may and the unprivileged fallback port otherwise. Prints the room's
// ports, code and addresses, then a line per user who joins or leaves. 0 when it
// was stopped; 1 when its port or its users' stream ports cannot be used; 2 for
// wrong arguments.
int RunRoom(const std::vector<std::string>& arguments);
