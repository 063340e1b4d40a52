// The HTTP library's connections, one thread each while a connection is open: a pool that
// grows when every thread is taken (up to a bound), so that idle keep-alive clients do not
// leave none for a new one.
#pragma once
#include <httplib.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace server {

class ConnectionThreads : public httplib::TaskQueue {
 public:
  ConnectionThreads(size_t first, size_t most);
  ~ConnectionThreads() override;
  void enqueue(std::function<void()> task) override;
  void shutdown() override;
  size_t Threads();

 private:
  void Serve();
  size_t most_;
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> tasks_;
  std::vector<std::thread> threads_;
  size_t idle_ = 0;
  bool stopping_ = false;
};

}  // namespace server
