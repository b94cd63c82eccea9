#pragma once
// The count of bytes a connected TCP socket has received so far (the kernel's own counter, which
// reading does not change): how the header deadline tells a kept-alive connection that is idle
// from one whose next request is arriving. In a file of its own: the kernel's header clashes with
// the C library's, which the HTTP library includes.

#include <cstdint>

namespace DevServer {

/// False when the kernel does not give the counter (the caller then treats the connection as
/// active).
bool tcpBytesReceived(int fd, std::uint64_t *bytes);

}  // namespace DevServer
