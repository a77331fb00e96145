#include "platform/sockets/SocketAddress.h"

#include <arpa/inet.h>

sockaddr_in ToSocketAddress(const SocketEndpoint& endpoint)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(endpoint.address);
    address.sin_port = htons(endpoint.port);
    return address;
}

SocketEndpoint FromSocketAddress(const sockaddr_in& address)
{
    return SocketEndpoint{ntohl(address.sin_addr.s_addr), ntohs(address.sin_port)};
}
