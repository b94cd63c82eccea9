#include "ServerSetup.h"

#include "SocketBytes.h"

#include <httplib.h>

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include <fcntl.h>

namespace {

/// A worker pool that starts a thread whenever a task arrives and no worker is free, up to a
/// limit; started threads stay until shutdown, which runs the tasks still queued and joins them.
class ElasticPool : public httplib::TaskQueue
{
public:
    explicit ElasticPool(std::size_t maxWorkers)
        : m_maxWorkers(maxWorkers)
    {
    }
    ~ElasticPool() override { shutdown(); }

    void enqueue(std::function<void()> fn) override
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_stopping)
                return;
            m_tasks.push_back(std::move(fn));
            if (m_idle < m_tasks.size() && m_workers.size() < m_maxWorkers)
                m_workers.emplace_back([this] { run(); });
        }
        m_ready.notify_one();
    }

    void shutdown() override
    {
        std::vector<std::thread> workers;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stopping = true;
            workers.swap(m_workers);
        }
        m_ready.notify_all();
        for (std::thread &t : workers)
            if (t.joinable())
                t.join();
    }

private:
    void run()
    {
        for (;;) {
            std::function<void()> task;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                ++m_idle;
                m_ready.wait(lock, [this] { return m_stopping || !m_tasks.empty(); });
                --m_idle;
                if (m_tasks.empty())
                    return;  // stopping, nothing left
                task = std::move(m_tasks.front());
                m_tasks.pop_front();
            }
            task();
        }
    }

    const std::size_t m_maxWorkers;
    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::deque<std::function<void()>> m_tasks;
    std::vector<std::thread> m_workers;
    std::size_t m_idle = 0;
    bool m_stopping = false;
};

}  // namespace

void DevServer::configure(httplib::Server &server, const ConnectionBounds &bounds)
{
    using std::chrono::milliseconds;
    server.set_read_timeout(milliseconds(kReadTimeoutMs));
    server.set_write_timeout(milliseconds(kWriteTimeoutMs));
    // The library waits this long for every request, the first one included; the shorter bound
    // after an answer and the header deadline are HeaderDeadline's (a second later than both, so
    // that it is always the one that acts).
    const int longest = std::max(bounds.headerDeadlineMs, bounds.keepAliveMs);
    server.set_keep_alive_timeout((longest + 999) / 1000 + 1);
    server.new_task_queue = [] { return new ElasticPool(kMaxWorkers); };
    server.set_payload_max_length(kMaxPayloadBytes);
}

// ---------------------------------------------------------------- header deadline

struct DevServer::HeaderDeadline::Runner
{
    std::mutex mutex;
    std::condition_variable wake;
    bool stopping = false;
    bool scanNow = false;
    std::thread thread;
};

DevServer::HeaderDeadline::HeaderDeadline(int port, const ConnectionBounds &bounds)
    : m_port(port)
    , m_deadlineMs(bounds.headerDeadlineMs)
    , m_keepAliveMs(bounds.keepAliveMs)
    , m_runner(std::make_unique<Runner>())
{
    // A scan every 100 ms, or four per bound when a test shortens one below 400 ms.
    const int periodMs = std::max(10, std::min(100, std::min(m_deadlineMs, m_keepAliveMs) / 4));
    m_runner->thread = std::thread([this, periodMs] {
        std::unique_lock<std::mutex> lock(m_runner->mutex);
        while (!m_runner->stopping) {
            lock.unlock();
            scan();
            lock.lock();
            m_runner->wake.wait_for(lock, std::chrono::milliseconds(periodMs), [this] { return m_runner->stopping || m_runner->scanNow; });
            m_runner->scanNow = false;
        }
    });
}

DevServer::HeaderDeadline::~HeaderDeadline()
{
    {
        std::lock_guard<std::mutex> lock(m_runner->mutex);
        m_runner->stopping = true;
    }
    m_runner->wake.notify_all();
    m_runner->thread.join();
}

std::int64_t DevServer::HeaderDeadline::nowMs() const
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void DevServer::HeaderDeadline::install(httplib::Server &server)
{
    server.set_pre_routing_handler([this](const httplib::Request &req, httplib::Response &res) {
        requestStarted(req.remote_port);
        const std::string length = req.get_header_value("Content-Length");
        if (!length.empty()) {
            char *end = nullptr;
            const unsigned long long n = std::strtoull(length.c_str(), &end, 10);
            if (end == length.c_str() || *end != '\0' || n > kMaxPayloadBytes) {
                res.status = 413;
                res.set_header("Connection", "close");
                res.set_content("{\"Code\":413,\"Message\":\"body too long\"}", "application/json");
                return httplib::Server::HandlerResponse::Handled;
            }
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });
}

DevServer::HeaderDeadline::Connection &DevServer::HeaderDeadline::entry(int remotePort)
{
    auto it = m_connections.find(remotePort);
    if (it == m_connections.end())
        it = m_connections.emplace(remotePort, Connection{0, 0, false, nowMs()}).first;
    return it->second;
}

void DevServer::HeaderDeadline::requestStarted(int remotePort)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Connection &c = entry(remotePort);
    c.serving = true;
    c.behindSince = 0;  // a worker has read this request: the server has caught up with it
}

void DevServer::HeaderDeadline::requestEnded(int remotePort)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The next request on a kept-alive connection has the same time for its header.
    Connection &c = entry(remotePort);
    c.serving = false;
    c.answeredAt = nowMs();
    c.deadline = c.answeredAt + m_deadlineMs;
}

int DevServer::HeaderDeadline::shutdowns() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_shutdowns;
}

void DevServer::HeaderDeadline::beginStop()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    // A scan now rather than at the end of the period (the runner keeps scanning until the
    // object ends).
    {
        std::lock_guard<std::mutex> lock(m_runner->mutex);
        m_runner->scanNow = true;
    }
    m_runner->wake.notify_all();
}

void DevServer::HeaderDeadline::scan()
{
    // The process's connected sockets on the server's port: each new one gets its deadline; one
    // past it (and not being answered) is shut down, and so is one that has received nothing
    // for the keep-alive bound since its last answer (never one still waiting for its first
    // request: that one has the header deadline). A duplicate of the descriptor is checked to
    // be the same socket (its inode) before the shutdown, so a descriptor number reused meanwhile
    // is never touched.
    DIR *dir = ::opendir("/proc/self/fd");
    if (!dir)
        return;
    std::map<int, std::uint64_t> live;  // client port -> socket inode
    std::map<int, int> fdOf;
    std::map<int, std::uint64_t> bytesOf;  // client port -> bytes received (absent when unknown)
    const int own = ::dirfd(dir);
    while (dirent *e = ::readdir(dir)) {
        const int fd = std::atoi(e->d_name);
        if (fd <= 2 || fd == own)
            continue;
        struct stat st{};
        if (::fstat(fd, &st) != 0 || !S_ISSOCK(st.st_mode))
            continue;
        sockaddr_in local{}, peer{};
        socklen_t size = sizeof local;
        if (::getsockname(fd, reinterpret_cast<sockaddr *>(&local), &size) != 0 || local.sin_family != AF_INET
            || ntohs(local.sin_port) != m_port)
            continue;
        size = sizeof peer;
        if (::getpeername(fd, reinterpret_cast<sockaddr *>(&peer), &size) != 0)
            continue;  // the listening socket
        live[ntohs(peer.sin_port)] = std::uint64_t(st.st_ino);
        fdOf[ntohs(peer.sin_port)] = fd;
        std::uint64_t bytes = 0;
        if (tcpBytesReceived(fd, &bytes))
            bytesOf[ntohs(peer.sin_port)] = bytes;
    }
    ::closedir(dir);

    const std::int64_t now = nowMs();
    struct Late
    {
        int fd;
        std::uint64_t inode;
        int port;
    };
    std::vector<Late> late;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto it = m_connections.begin(); it != m_connections.end();) {
            // Gone: seen before and no longer there, or announced by a request hook but never
            // seen (a short connection) for a second.
            const bool gone = !live.count(it->first) && (it->second.inode != 0 || now - it->second.created > 1000);
            it = gone ? m_connections.erase(it) : std::next(it);
        }
        for (const auto &l : live) {
            auto it = m_connections.find(l.first);
            const auto bytes = bytesOf.find(l.first);
            if (it == m_connections.end() || (it->second.inode != 0 && it->second.inode != l.second)) {
                Connection fresh{l.second, now + m_deadlineMs, false, now};
                fresh.bytesIn = bytes != bytesOf.end() ? bytes->second : 0;
                fresh.bytesChangedAt = now;
                it = m_connections.insert_or_assign(l.first, fresh).first;
                if (!m_stopping)
                    continue;
            }
            Connection &c = it->second;
            if (c.inode == 0) {  // the request hooks came before this scan
                c.inode = l.second;
                if (!c.serving && c.deadline == 0)
                    c.deadline = now + m_deadlineMs;
            }
            // Without the counter a connection counts as active (the header deadline still holds).
            if (bytes == bytesOf.end() || bytes->second != c.bytesIn) {
                c.bytesIn = bytes != bytesOf.end() ? bytes->second : c.bytesIn;
                c.bytesChangedAt = now;
            }
            const bool idle = c.answeredAt != 0 && now - std::max(c.answeredAt, c.bytesChangedAt) > m_keepAliveMs;
            if (!c.serving && (m_stopping || idle || (c.deadline != 0 && now > c.deadline)))
                late.push_back({fdOf[l.first], l.second, l.first});
        }
    }
    for (const auto &l : late) {
        const int copy = ::fcntl(l.fd, F_DUPFD_CLOEXEC, 0);
        if (copy < 0)
            continue;
        struct stat st{};
        // What the client sent and this server has not read yet (its TLS handshake, its request)
        // is the server's delay, not the client's: a loaded machine's worker that has not got to
        // the connection, or a request that arrived since the scan counted its bytes. Such a
        // connection gets a new deadline instead of being shut (a stop shuts it all the same), up
        // to kServerDelayDeadlines deadlines until a worker has read its request: a flood of
        // connections that each send a byte waits behind busy workers too, and is shut then.
        int unread = 0;
        const bool behind = !m_stopping && ::ioctl(copy, FIONREAD, &unread) == 0 && unread > 0;
        if (::fstat(copy, &st) == 0 && std::uint64_t(st.st_ino) == l.inode) {
            std::lock_guard<std::mutex> lock(m_mutex);
            auto it = m_connections.find(l.port);
            Connection *c = it != m_connections.end() && it->second.inode == l.inode ? &it->second : nullptr;
            if (behind && c && c->behindSince == 0)
                c->behindSince = now;
            if (behind && !c) {
                // Gone from the table meanwhile: the next scan sees it afresh.
            } else if (behind && now - c->behindSince < std::int64_t(kServerDelayDeadlines) * m_deadlineMs) {
                if (c->deadline != 0)
                    c->deadline = now + m_deadlineMs;
                c->bytesChangedAt = now;
            } else {
                ::shutdown(copy, SHUT_RDWR);
                ++m_shutdowns;
            }
        }
        ::close(copy);
    }
}
