#pragma once
// How devservice's HTTPS server holds up under clients that misbehave: bounded waits for every
// step of a connection, and a worker pool that grows with the connections it serves, so that a
// few dozen idle sockets cannot keep a health check waiting.
//
//  - The TLS handshake and every read of a request must make progress within kReadTimeoutMs
//    (a connection that never finishes TLS is closed after that).
//  - A kept-alive connection that sends nothing within kKeepAliveTimeoutMs of an answer is closed
//    (HeaderDeadline, by the socket's count of received bytes). A new connection's first request
//    is not held to that bound: it has the header deadline below, so a client that is slow to
//    send its first request after the TLS handshake (a loaded machine) is still answered.
//  - A stopping server shuts every connection that is not being answered at once (it does not
//    wait out their bounds).
//  - Connections are served by up to kMaxWorkers threads, started as connections arrive; a
//    connection beyond them waits for the first worker that frees (each frees within the
//    bounds above).
//  - A request's header must be complete within kHeaderDeadlineMs of the connection's start (or
//    of the previous answer on a kept-alive connection), however slowly it trickles in: past it
//    the connection is shut down (HeaderDeadline). The per-read bound alone let a client hold a
//    worker for hours by sending one byte a second. Neither bound shuts a connection whose
//    client has sent what the server has not read yet (bytes waiting in its receive queue): that
//    wait is the server's (a loaded machine), and the connection gets a new deadline instead, for
//    at most kServerDelayDeadlines header deadlines until a worker reads its request (beyond, the
//    bytes are a flood's, queued behind busy workers, and the connection is shut as before).
//  - A body longer than kMaxPayloadBytes is refused with 413 before it is read (its declared
//    length) or as it is read (chunked).

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

namespace httplib {
class Server;
}

namespace DevServer {

constexpr int kReadTimeoutMs = 2000;
constexpr int kWriteTimeoutMs = 5000;
constexpr int kKeepAliveTimeoutMs = 1000;
constexpr std::size_t kMaxWorkers = 128;
constexpr int kHeaderDeadlineMs = 5000;
constexpr int kServerDelayDeadlines = 6;
constexpr std::size_t kMaxPayloadBytes = 16u * 1024 * 1024;

/// The time bounds of a connection; tests shorten them (devservice's environment
/// DEVSERVICE_HEADER_DEADLINE_MS and DEVSERVICE_KEEP_ALIVE_MS).
struct ConnectionBounds
{
    int headerDeadlineMs = kHeaderDeadlineMs;
    int keepAliveMs = kKeepAliveTimeoutMs;
};

/// Applies the bounds and the worker pool above to `server` (before it listens). The HTTP
/// library's own wait for a request (whole seconds, the same for the first request and the next
/// ones) is set past both bounds: HeaderDeadline enforces them.
void configure(httplib::Server &server, const ConnectionBounds &bounds = ConnectionBounds());

/// Watches the server's connections (its process's sockets on `port`) and shuts down those
/// whose request header is not complete in time and kept-alive ones idle past the keep-alive
/// bound. Started after the port is bound; stops with the object. requestStarted/requestEnded come from the server's pre-routing handler and logger
/// (install() and Router::setAfterResponse).
class HeaderDeadline
{
public:
    explicit HeaderDeadline(int port, const ConnectionBounds &bounds = ConnectionBounds());
    ~HeaderDeadline();
    HeaderDeadline(const HeaderDeadline &) = delete;
    HeaderDeadline &operator=(const HeaderDeadline &) = delete;

    /// Sets the pre-routing handler: a body declared longer than kMaxPayloadBytes is refused with
    /// 413 (the connection closes), any other request is marked as started.
    void install(httplib::Server &server);
    void requestStarted(int remotePort);
    void requestEnded(int remotePort);
    /// Connections shut down for a late header or an idle keep-alive so far (tests, log).
    int shutdowns() const;
    /// From now on every connection not being answered is shut down (at once, and each one
    /// whose answer ends later), so that the server's stop does not wait for idle connections.
    /// Call before the server's stop().
    void beginStop();

private:
    struct Connection
    {
        std::uint64_t inode;    // 0 until a scan has seen the socket
        std::int64_t deadline;  // monotonic ms; 0 when none is set yet
        bool serving;           // a request's header is in: no deadline until its answer is out
        std::int64_t created;
        std::int64_t answeredAt = 0;     // monotonic ms of the last answer; 0 before the first
        std::uint64_t bytesIn = 0;       // the socket's received bytes at the last scan
        std::int64_t bytesChangedAt = 0; // when a scan last saw that count change
        std::int64_t behindSince = 0;    // when a late scan first found the client's bytes unread
    };
    Connection &entry(int remotePort);
    void scan();
    std::int64_t nowMs() const;

    const int m_port;
    const int m_deadlineMs;
    const int m_keepAliveMs;
    mutable std::mutex m_mutex;
    std::map<int, Connection> m_connections;  // by the client's port (all clients are on 127.0.0.1)
    int m_shutdowns = 0;
    bool m_stopping = false;
    struct Runner;
    std::unique_ptr<Runner> m_runner;
};

}  // namespace DevServer
