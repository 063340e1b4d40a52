// A thread pool that adds a thread whenever a connection comes and none is free.
#include "server/connection_threads.h"

namespace server {

ConnectionThreads::ConnectionThreads(size_t first, size_t most) : most_(most) {
  std::lock_guard lock(mutex_);
  for (size_t i = 0; i < first; ++i) threads_.emplace_back([this] { Serve(); });
}

ConnectionThreads::~ConnectionThreads() { shutdown(); }

void ConnectionThreads::enqueue(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
    // Past the bound a connection waits for a thread to come free (an idle client's timeout).
    if (idle_ < tasks_.size() && threads_.size() < most_) threads_.emplace_back([this] { Serve(); });
  }
  ready_.notify_one();
}

void ConnectionThreads::shutdown() {
  std::vector<std::thread> threads;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    threads.swap(threads_);
  }
  ready_.notify_all();
  for (std::thread& thread : threads) thread.join();
}

size_t ConnectionThreads::Threads() {
  std::lock_guard lock(mutex_);
  return threads_.size();
}

void ConnectionThreads::Serve() {
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock lock(mutex_);
      ++idle_;
      ready_.wait(lock, [&] { return stopping_ || !tasks_.empty(); });
      --idle_;
      if (tasks_.empty()) return;  // stopping, with nothing left to do
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    task();
  }
}

}  // namespace server
