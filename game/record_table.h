// The shared record table from the game's side: sending a recording to a giftrelay-server,
// reading its best entries, and where a number of gifts would stand among them.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

namespace table {

// A table's address taken apart: "https://host:port/some/prefix" to the origin the client
// connects to and the path its requests go under.
struct TableUrl {
  std::string origin;  // "http://host:port" or "https://host"
  std::string prefix;  // "" or "/some/prefix", no slash at the end
};
// False with one line in `error` for anything that is not an http or https URL with a host.
bool ParseTableUrl(const std::string& text, TableUrl* url, std::string* error);

// One entry as the table lists it.
struct Entry {
  long long id = 0;
  long long rank = 0;
  std::string name;
  int gifts = 0, level = 0;
  double seconds = 0;  // the game's length
  std::string code;    // the recording's share code
};

// What a request came back with. `reached` false: no answer at all (`error` says why).
struct Answer {
  bool reached = false;
  int status = 0;
  std::string body;
  std::string retryAfter;  // the Retry-After header, if any
  std::string error;
};

// How long the client waits: to connect, and for each read or write.
constexpr int kConnectSeconds = 3;
constexpr int kReadSeconds = 5;
// The most an answer may be: a hundred entries are some 20 KB.
constexpr size_t kMostAnswerBytes = 1 << 20;
// The name of an entry sent without --name.
constexpr const char* kDefaultName = "player";

Answer Get(const TableUrl& url, const std::string& path);
Answer PostJson(const TableUrl& url, const std::string& path, const std::string& json);

// giftrelay --submit: sends `code` under `name` and prints one line; 0, or 1 when the table
// refused it or could not be reached.
int SubmitGame(const std::string& url, const std::string& code, const std::string& name);
// giftrelay --records: the best `limit` entries, one a line with a link to watch each.
int PrintRecords(const std::string& url, int limit);

// The best `limit` entries (at most 100), or false with one line in `error`.
bool FetchTop(const TableUrl& url, int limit, std::vector<Entry>* entries, std::string* error);
// Where a game of `gifts` would stand among `top`, the table's best entries (all of them when
// `wholeTable`): after every entry with more gifts, the rank it would take; 0 when it is below
// all of a list that is not the whole table.
long long RankAmong(const std::vector<Entry>& top, int gifts, bool wholeTable);

}  // namespace table
