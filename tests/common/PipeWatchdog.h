#pragma once

#include <QFile>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

// Code under test that waits forever opening a named pipe for writing would
// hang a test until the CTest timeout. If the test still runs after a
// generous limit, this opens the pipe's reading end so that the writer goes
// on (and the test fails on what it did) instead; fired() tells.
class PipeWatchdog {
public:
    explicit PipeWatchdog(const QString& fifo, std::chrono::seconds limit = std::chrono::seconds(10))
        : m_path(QFile::encodeName(fifo)), m_thread([this, limit] {
              std::unique_lock lock(m_mutex);
              if (!m_done.wait_for(lock, limit, [this] { return m_finished; }))
                  m_reader = ::open(m_path.constData(), O_RDONLY | O_NONBLOCK);
          })
    {
    }

    ~PipeWatchdog()
    {
        {
            std::lock_guard lock(m_mutex);
            m_finished = true;
        }
        m_done.notify_all();
        m_thread.join();
        if (m_reader >= 0)
            ::close(m_reader);
    }

    bool fired()
    {
        std::lock_guard lock(m_mutex);
        return m_reader >= 0;
    }

private:
    QByteArray m_path;
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_finished = false;
    int m_reader = -1;
    std::thread m_thread; // last: it starts once the rest is ready
};
