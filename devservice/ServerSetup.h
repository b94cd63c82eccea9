#pragma once
// How devservice's HTTPS server holds up under clients that misbehave: bounded waits for every
// step of a connection, and a worker pool that grows with the connections it serves, so that a
// few dozen idle sockets cannot keep a health check waiting.
//
//  - The TLS handshake and every read of a request must make progress within kReadTimeoutMs
//    (a connection that never finishes TLS is closed after that).
//  - A connection that sends no (further) request within kKeepAliveTimeoutMs is closed; this is
//    also the longest a stopping server waits for its idle connections.
//  - Connections are served by up to kMaxWorkers threads, started as connections arrive; a
//    connection beyond them waits for the first worker that frees (each frees within the
//    bounds above).

#include <cstddef>

namespace httplib {
class Server;
}

namespace DevServer {

constexpr int kReadTimeoutMs = 2000;
constexpr int kWriteTimeoutMs = 5000;
constexpr int kKeepAliveTimeoutMs = 1000;
constexpr std::size_t kMaxWorkers = 128;

/// Applies the bounds and the worker pool above to `server` (before it listens).
void configure(httplib::Server &server);

}  // namespace DevServer
