// The record's standing: one fetch on a thread of its own, its answer kept under a lock.
#include "game/table_standing.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "game/record_table.h"

namespace {

constexpr int kFetched = 100;  // the most one request of the table gives

struct Standing {
  std::mutex lock;
  bool known = false;
  bool wholeTable = false;
  std::vector<table::Entry> top;
};

// Shared with the fetching thread, which may still be waiting on the network when the program
// ends: it is never joined, and owns its share.
std::shared_ptr<Standing>& Current() {
  static auto* standing = new std::shared_ptr<Standing>();
  return *standing;
}

std::string Trim(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

}  // namespace

void StartStandingFetch(const std::string& address) {
  table::TableUrl url;
  std::string error;
  if (address.empty() || !table::ParseTableUrl(address, &url, &error)) return;
  auto standing = std::make_shared<Standing>();
  Current() = standing;
  std::thread([standing, url] {
    std::vector<table::Entry> top;
    std::string why;
    if (!table::FetchTop(url, kFetched, &top, &why)) {
      std::fprintf(stderr, "giftrelay: the record map shows no rank: %s\n", why.c_str());
      return;
    }
    const std::lock_guard<std::mutex> hold(standing->lock);
    standing->wholeTable = top.size() < static_cast<size_t>(kFetched);
    standing->top = std::move(top);
    standing->known = true;
  }).detach();
}

std::string StandingNote(int gifts) {
  const std::shared_ptr<Standing> standing = Current();
  if (!standing) return "";
  const std::lock_guard<std::mutex> hold(standing->lock);
  if (!standing->known) return "";
  const long long rank = table::RankAmong(standing->top, gifts, standing->wholeTable);
  return rank > 0 ? "rank " + std::to_string(rank) : "rank " + std::to_string(kFetched) + "+";
}

std::string ConfiguredRecordsUrl() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  const char* home = std::getenv("HOME");
  std::filesystem::path folder;
  if (config != nullptr && config[0] == '/')
    folder = config;
  else if (home != nullptr && home[0] == '/')
    folder = std::filesystem::path(home) / ".config";
  else
    return "";
  // Only a regular file of a sensible size: a pipe of that name would keep the game waiting.
  const std::filesystem::path path = folder / "giftrelay" / "giftrelay.conf";
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec) || std::filesystem::file_size(path, ec) > 65536) return "";
  std::ifstream file(path);
  std::string line, url;
  while (std::getline(file, line)) {
    line = Trim(line);
    if (line.empty() || line[0] == '#') continue;
    const size_t equals = line.find('=');
    if (equals != std::string::npos && Trim(line.substr(0, equals)) == "records-url")
      url = Trim(line.substr(equals + 1));
  }
  return url;
}
