#include "ServerSetup.h"

#include <httplib.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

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

void DevServer::configure(httplib::Server &server)
{
    using std::chrono::milliseconds;
    server.set_read_timeout(milliseconds(kReadTimeoutMs));
    server.set_write_timeout(milliseconds(kWriteTimeoutMs));
    server.set_keep_alive_timeout((kKeepAliveTimeoutMs + 999) / 1000);
    server.new_task_queue = [] { return new ElasticPool(kMaxWorkers); };
}
