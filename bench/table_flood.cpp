// The record table's verification speed, for bench/record_table.sh: how many replays one core
// plays in a second, and how many entries a server verifies in a second under a flood of
// submissions. Both use the same recordings: one game's recording with its start time changed,
// so that every one is a new entry that plays a game of its own.
//   table_flood replay-rate PICTURES RECORDING SECONDS
//   table_flood flood PORT RECORDING CONNECTIONS SECONDS
// Prints one line of figures; talks only to 127.0.0.1, for a bounded time.
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "game/share_code.h"
#include "server/verification.h"

namespace {

using Clock = std::chrono::steady_clock;

// The recording with its start time made the `n`th of a day's hundredths of a second.
std::string Variant(const std::string& recording, int n) {
  char start[64];
  std::snprintf(start, sizeof start, "# start-time %02d:%02d:%02d.%02d", n / 360000 % 24, n / 6000 % 60,
                n / 100 % 60, n % 100);
  const size_t at = recording.find("# start-time ");
  if (at == std::string::npos) return recording;
  std::string edited = recording;
  edited.replace(at, edited.find('\n', at) - at, start);
  return edited;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

int ReplayRate(const std::string& pictures, const std::string& recording, double seconds) {
  const std::string folder = std::filesystem::temp_directory_path().string();
  const Clock::time_point start = Clock::now();
  int played = 0;
  while (SecondsSince(start) < seconds) {
    const server::Verification verified =
        server::VerifyHere(Variant(recording, played), pictures, folder, 252310);
    if (verified.status != 0) {
      std::fprintf(stderr, "table_flood: the recording does not verify: %s\n", verified.error.c_str());
      return 1;
    }
    ++played;
  }
  std::printf("replays %d seconds %.3f rate %.1f\n", played, SecondsSince(start),
              played / SecondsSince(start));
  return 0;
}

int Flood(int port, const std::string& recording, int connections, double seconds) {
  // The codes made first, so that making them is not part of the time measured.
  std::vector<std::string> bodies;
  std::string code, error;
  for (int n = 0; n < 20000; ++n) {
    if (!EncodeShareCode(Variant(recording, n), &code, &error)) {
      std::fprintf(stderr, "table_flood: %s\n", error.c_str());
      return 1;
    }
    bodies.push_back(nlohmann::json{{"code", code}, {"name", "flood"}}.dump());
  }
  std::atomic<size_t> next = 0;
  std::atomic<int> verified = 0, busy = 0, refused = 0;
  const Clock::time_point start = Clock::now();
  std::vector<std::thread> senders;
  for (int c = 0; c < connections; ++c) {
    senders.emplace_back([&] {
      httplib::Client client("127.0.0.1", port);
      client.set_read_timeout(10);
      client.set_keep_alive(true);
      while (SecondsSince(start) < seconds) {
        const size_t n = next++;
        if (n >= bodies.size()) return;
        // Sent again while the server is too busy for it, as a client honouring Retry-After
        // would, but sooner: the flood keeps the queue full.
        for (;;) {
          const httplib::Result result = client.Post("/api/v1/entries", bodies[n], "application/json");
          const int status = result ? result->status : 0;
          if (status == 201) ++verified;
          if (status == 503) {
            ++busy;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            if (SecondsSince(start) < seconds) continue;
          } else if (status != 201) {
            ++refused;
          }
          break;
        }
      }
    });
  }
  for (std::thread& sender : senders) sender.join();
  const double took = SecondsSince(start);
  std::printf("verified %d seconds %.3f rate %.1f busy %d refused %d\n", verified.load(), took,
              verified / took, busy.load(), refused.load());
  return refused > 0 ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 4 && args[0] == "replay-rate")
    return ReplayRate(args[1], ReadFile(args[2]), std::stod(args[3]));
  if (args.size() == 5 && args[0] == "flood")
    return Flood(std::stoi(args[1]), ReadFile(args[2]), std::stoi(args[3]), std::stod(args[4]));
  std::fprintf(stderr,
               "usage: table_flood replay-rate PICTURES RECORDING SECONDS\n"
               "       table_flood flood PORT RECORDING CONNECTIONS SECONDS\n");
  return 2;
}
