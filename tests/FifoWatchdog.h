// Frees whatever waits to open the FIFO at `path` once `seconds` have passed,
// by opening it for writing, and notes that it had to: a test that finds it
// did fails instead of hanging. Standard library and POSIX only.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

class FifoWatchdog {
public:
  FifoWatchdog(std::string path, int seconds)
      : m_thread([this, path = std::move(path), seconds] {
          const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
          while (!m_stop && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
          while (!m_stop) {
            const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
              m_freed = true;
              ::close(fd);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
          }
        }) {}
  ~FifoWatchdog() { Stop(); }
  FifoWatchdog(const FifoWatchdog&) = delete;
  FifoWatchdog& operator=(const FifoWatchdog&) = delete;

  // Ends the watch; true when something had waited on the FIFO.
  bool Stop() {
    m_stop = true;
    if (m_thread.joinable()) m_thread.join();
    return m_freed;
  }

private:
  std::atomic<bool> m_stop{false};
  std::atomic<bool> m_freed{false};
  std::thread m_thread;
};
