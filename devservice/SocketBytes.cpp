/*
 * Reads a socket's received-byte count from the kernel's TCP_INFO record; reading it consumes no
 * data.
 */
#include "SocketBytes.h"

#include <linux/tcp.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstddef>

bool DevServer::tcpBytesReceived(int fd, std::uint64_t *bytes)
{
    tcp_info info{};
    socklen_t size = sizeof info;
    if (::getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &size) != 0)
        return false;
    // The kernel fills only as much of tcp_info as it knows, and size reports how much.
    if (size < offsetof(tcp_info, tcpi_bytes_received) + sizeof info.tcpi_bytes_received)
        return false;  // a kernel older than the counter
    *bytes = info.tcpi_bytes_received;
    return true;
}
