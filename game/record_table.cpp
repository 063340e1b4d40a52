// The record table's client: cpp-httplib, the library the server is built on, with timeouts of
// a few seconds, and one line for every way a request can end.
#include "game/record_table.h"

#include <httplib.h>

#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "platform/command_line/quoted_field.h"

namespace table {
namespace {

using nlohmann::json;

// What went well on standard output; what did not, as every message of the game, on standard error.
int Say(int status, const std::string& line) {
  // The exit status also picks the stream and comes back unchanged, so a caller can print its one
  // line and finish in a single `return Say(...)`.
  if (status == 0)
    std::printf("%s\n", line.c_str());
  else
    std::fprintf(stderr, "giftrelay: %s\n", line.c_str());
  std::fflush(status == 0 ? stdout : stderr);
  return status;
}

httplib::Client MakeClient(const TableUrl& url) {
  httplib::Client client(url.origin);
  client.set_connection_timeout(kConnectSeconds, 0);
  client.set_read_timeout(kReadSeconds, 0);
  client.set_write_timeout(kReadSeconds, 0);
  // Send makes a fresh client for each request, so a connection kept open would never be used
  // again.
  client.set_keep_alive(false);
  // A redirect is not followed: its 3xx status comes back as the answer, and SubmitGame and
  // FetchTop then report it as a failure.
  client.set_follow_location(false);
  return client;
}

// Why no answer came, in one line.
std::string Why(const httplib::Error error) {
  // These phrases end the line "cannot reach the table at ...: ", so they start in lower case and
  // have no full stop.
  switch (error) {
    case httplib::Error::Connection: return "no server answers there";
    case httplib::Error::ConnectionTimeout: return "it did not answer in time";
    case httplib::Error::Read: return "the connection broke while reading its answer";
    case httplib::Error::Write: return "the connection broke while sending";
    case httplib::Error::SSLConnection: return "no TLS connection could be made with it";
    case httplib::Error::SSLLoadingCerts: return "the system's certificates could not be loaded";
    case httplib::Error::SSLServerVerification: return "its TLS certificate could not be verified";
    default: return httplib::to_string(error);
  }
}

// Turns the library's result into an Answer without its body, which Send fills in. With no
// response the status stays 0, so callers test `reached` before they look at the status.
Answer FromResult(const httplib::Result& result) {
  Answer answer;
  if (!result) {
    answer.error = Why(result.error());
    return answer;
  }
  // Reached means only that a response came; a 404 or a 500 counts too.
  answer.reached = true;
  answer.status = result->status;
  answer.retryAfter = result->get_header_value("Retry-After");
  return answer;
}

// The server's own one-line reason, or what its status says.
std::string ErrorOf(const Answer& answer) {
  // The last argument turns exceptions off: text that is not JSON, such as a proxy's HTML page,
  // gives a discarded value. That is not an object, so the line falls back to, say, "status 502".
  const json body = json::parse(answer.body, nullptr, false);
  if (body.is_object() && body.contains("error") && body["error"].is_string())
    return platform::QuotedField(body["error"].get<std::string>());
  return "status " + std::to_string(answer.status);
}

// Callers test this before the 4xx range, or a 429 would be reported as the game being refused.
bool Busy(const Answer& answer) { return answer.status == 503 || answer.status == 429; }

std::string BusyLine(const Answer& answer) {
  std::string line = "the table is busy, try again";
  // Retry-After may also hold a date, so only one to five digits are shown: "30" adds " in 30 s",
  // while "100000" or a date adds nothing. The test for empty is needed because all_of is true of
  // an empty string.
  if (!answer.retryAfter.empty() &&
      std::all_of(answer.retryAfter.begin(), answer.retryAfter.end(),
                  [](char c) { return c >= '0' && c <= '9'; }) &&
      answer.retryAfter.size() < 6)
    line += " in " + answer.retryAfter + " s";
  return line;
}

// A missing field or one that is not a number counts as 0, and a fraction is cut off: 3.7 gives 3.
// The key is looked for first because the const operator[] must not be used with a key that is
// absent.
long long Number(const json& object, const char* name) {
  if (!object.contains(name)) return 0;
  const json& v = object[name];
  if (v.is_number_integer()) return v.get<long long>();
  if (v.is_number()) return static_cast<long long>(v.get<double>());
  return 0;
}

// The type is checked first because get<std::string> throws on any other type; such a field reads
// as empty.
std::string Text(const json& object, const char* name) {
  return object.contains(name) && object[name].is_string() ? object[name].get<std::string>() : std::string();
}

Entry EntryOf(const json& e) {
  Entry entry;
  entry.id = Number(e, "id");
  entry.rank = Number(e, "rank");
  entry.name = Text(e, "name");
  entry.gifts = static_cast<int>(Number(e, "gifts"));
  entry.level = static_cast<int>(Number(e, "level"));
  if (e.contains("game_seconds") && e["game_seconds"].is_number())
    entry.seconds = e["game_seconds"].get<double>();
  entry.code = Text(e, "code");
  return entry;
}

std::string Length(double seconds) {
  // Rounded before it is split, so the seconds never show as 60: 59.6 becomes 60 and prints
  // "1:00", 125.4 prints "2:05". Hours are not split off: 3661 prints "61:01".
  const long long whole = static_cast<long long>(seconds + 0.5);
  char text[32];
  std::snprintf(text, sizeof text, "%lld:%02lld", whole / 60, whole % 60);
  return text;
}

std::string Where(const TableUrl& url) { return platform::QuotedField(url.origin + url.prefix); }

}  // namespace

// One request, its answer's body read up to kMostAnswerBytes: a table is a stranger's server,
// and an answer larger than any list it gives ends the request.
Answer Send(const TableUrl& url, const char* method, const std::string& path, const std::string& body) {
  httplib::Client client = MakeClient(url);
  httplib::Request request;
  request.method = method;
  // The prefix has no slash at its end, so `path` must begin with one.
  request.path = url.prefix + path;
  request.headers = {{"Accept", "application/json"}};
  if (!body.empty()) {
    request.headers.emplace("Content-Type", "application/json");
    request.body = body;
  }
  std::string received;
  bool tooLarge = false;
  // With a receiver set, the library hands the body over in pieces and does not store it in the
  // result, so it is gathered here.
  request.content_receiver = [&](const char* data, size_t length, uint64_t, uint64_t) {
    // Tested before the piece is added, so `received` never grows past the limit; a body of
    // exactly kMostAnswerBytes still passes. Returning false cancels the transfer.
    tooLarge = received.size() + length > kMostAnswerBytes;
    if (!tooLarge) received.append(data, length);
    return !tooLarge;
  };
  const httplib::Result result = client.send(request);
  Answer answer = FromResult(result);
  // Must follow FromResult: the library reports the cancelled transfer only as a general failure,
  // and this puts the real reason in its place.
  if (tooLarge) {
    answer.reached = false;
    answer.error = "its answer is larger than any table's";
  }
  answer.body = std::move(received);
  return answer;
}

Answer Get(const TableUrl& url, const std::string& path) { return Send(url, "GET", path, ""); }

Answer PostJson(const TableUrl& url, const std::string& path, const std::string& body) {
  return Send(url, "POST", path, body);
}

int SubmitGame(const std::string& address, const std::string& code, const std::string& name) {
  TableUrl url;
  std::string error;
  if (!ParseTableUrl(address, &url, &error)) return Say(1, "--submit: " + error);
  // The table asks for a name; one not given is no one's in particular.
  const json request = {{"code", code}, {"name", name.empty() ? std::string(kDefaultName) : name}};
  const Answer answer = PostJson(url, "/api/v1/entries", request.dump());
  if (!answer.reached) return Say(1, "cannot reach the table at " + Where(url) + ": " + answer.error);
  if (Busy(answer)) return Say(1, BusyLine(answer));
  const json body = json::parse(answer.body, nullptr, false);
  // A success whose body is not a JSON object falls through to the last line, as there is no entry
  // to report.
  if ((answer.status == 200 || answer.status == 201) && body.is_object()) {
    const Entry entry = EntryOf(body);
    // Comparing with true instead of calling get<bool> means a value of another type counts as
    // false and does not throw.
    const bool duplicate = body.contains("duplicate") && body["duplicate"] == true;
    std::string line = std::string(duplicate ? "already on the table" : "on the table") + " at rank " +
                       std::to_string(entry.rank) + ": " + std::to_string(entry.gifts) + " gifts, level " +
                       std::to_string(entry.level) + " (entry " + std::to_string(entry.id);
    const std::string token = Text(body, "delete_token");
    if (!token.empty()) line += ", delete token " + platform::QuotedField(token);
    return Say(0, line + ")");
  }
  if (answer.status >= 400 && answer.status < 500)
    return Say(1, "the table refused the game: " + ErrorOf(answer));
  return Say(1, "the table at " + Where(url) + " did not take the game: " + ErrorOf(answer));
}

bool FetchTop(const TableUrl& url, int limit, std::vector<Entry>* entries, std::string* error) {
  const Answer answer = Get(url, "/api/v1/top?limit=" + std::to_string(limit));
  if (!answer.reached) {
    *error = "cannot reach the table at " + Where(url) + ": " + answer.error;
    return false;
  }
  if (Busy(answer)) {
    *error = BusyLine(answer);
    return false;
  }
  const json body = json::parse(answer.body, nullptr, false);
  // Points into `body`, so it is good only as long as `body` lives.
  const json* list =
      body.is_object() && body.contains("entries") && body["entries"].is_array() ? &body["entries"] : nullptr;
  if (answer.status != 200 || list == nullptr) {
    *error = "the table at " + Where(url) + " gave no list: " + ErrorOf(answer);
    return false;
  }
  // Reached only on success: after a failure the caller's entries are as they were.
  entries->clear();
  for (const json& e : *list)
    if (e.is_object()) entries->push_back(EntryOf(e));
  return true;
}

int PrintRecords(const std::string& address, int limit) {
  TableUrl url;
  std::string error;
  if (!ParseTableUrl(address, &url, &error)) return Say(1, "--records: " + error);
  std::vector<Entry> entries;
  if (!FetchTop(url, limit, &entries, &error)) return Say(1, error);
  for (Entry& e : entries) {
    // The list leaves the code out; each entry's own page has it.
    if (e.code.empty()) {
      // One more request for each entry without a code, one after another. If it fails, the entry
      // is still printed and the exit status stays 0.
      const Answer one = Get(url, "/api/v1/entries/" + std::to_string(e.id));
      const json body = json::parse(one.body, nullptr, false);
      if (one.reached && one.status == 200 && body.is_object()) e.code = Text(body, "code");
    }
    std::string code = e.code;
    // The code is the server's; only the characters a code is made of are printed.
    code.erase(std::remove_if(code.begin(), code.end(),
                              [](char c) {
                                // The cast matters: isalnum is undefined for negative values,
                                // which bytes above 127 become where char is signed.
                                return !(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_');
                              }),
               code.end());
    std::printf("%4lld  %s  %d gifts, level %d, %s  %s/#replay=%s\n", e.rank,
                platform::QuotedField(e.name).c_str(), e.gifts, e.level, Length(e.seconds).c_str(),
                (url.origin + url.prefix).c_str(), code.c_str());
  }
  if (entries.empty()) std::printf("the table is empty\n");
  std::fflush(stdout);
  return 0;
}

}  // namespace table
