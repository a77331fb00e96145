#pragma once

#include "platform/sockets/Socket.h"

#include <netinet/in.h>

// Conversions between endpoints in host order and the system's IPv4 addresses.
// Only the socket implementations include this.
sockaddr_in ToSocketAddress(const SocketEndpoint& endpoint);
SocketEndpoint FromSocketAddress(const sockaddr_in& address);
