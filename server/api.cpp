// The API's routes: submitting, reading the table by keyset pages, an entry, its neighbours,
// taking an entry back, and the health check. Every number a client sends about a game is
// ignored: what an entry holds is what its recording delivered when the server ran it.
#include "server/api.h"

#include <sys/random.h>

#include <charconv>
#include <chrono>
#include <ctime>
#include <nlohmann/json.hpp>

#include "server/names.h"
#include "server/server_options.h"

namespace server {
namespace {

using nlohmann::json;

// The limits a client may ask for in Top and Around; the refusal texts are built from them, so a
// change here keeps check and message in step.
constexpr int kMostPage = 100;
constexpr int kMostAround = 50;

// The replace handler puts U+FFFD in place of invalid UTF-8. The default handler would throw on
// it, and a single odd string would then fail a whole answer.
std::string Dump(const json& value) { return value.dump(-1, ' ', false, json::error_handler_t::replace); }

void Answer(httplib::Response& res, int status, const json& body) {
  res.status = status;
  res.set_content(Dump(body) + "\n", "application/json");
}

// A retryAfter of 0 sends no Retry-After header. ErrorBody already ends its text with a newline,
// so none is added here as Answer does.
void Refuse(httplib::Response& res, int status, const std::string& error, int retryAfter = 0) {
  if (retryAfter > 0) res.set_header("Retry-After", std::to_string(retryAfter));
  res.status = status;
  res.set_content(ErrorBody(error), "application/json");
}

// A whole number in `text`, all of it, from `least` to `most`.
bool WholeNumber(const std::string& text, int64_t least, int64_t most, int64_t* value) {
  const char* end = text.data() + text.size();
  const auto [at, error] = std::from_chars(text.data(), end, *value);
  // Trailing text such as "5x", a leading "+" or space, and numbers too large for int64_t all
  // fail. A number that parses but lies outside the range has already been written to *value by
  // then, so callers may use it only after true.
  return error == std::errc() && at == end && !text.empty() && *value >= least && *value <= most;
}

std::string Iso8601(int64_t milliseconds) {
  // Whole seconds only: 61999 ms becomes second 61, the rest dropped. gmtime_r fills the caller's
  // own struct, where gmtime would share one buffer between requests running at once.
  const std::time_t seconds = static_cast<std::time_t>(milliseconds / 1000);
  std::tm utc = {};
  gmtime_r(&seconds, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// What the table shows of an entry in a list.
json Row(const Entry& entry, int64_t rank) {
  // Shared by Top, Around and GetEntry, so a field added here shows in all three. game_seconds is
  // rounded to hundredths: 12.3456 becomes 1234.56, then 1235, then 12.35. The code and version
  // are left to GetEntry.
  return {{"id", entry.id},
          {"rank", rank},
          {"name", entry.name},
          {"gifts", entry.gifts},
          {"level", entry.level},
          {"game_length", entry.gameLength},
          {"game_seconds", std::round(entry.gameLength / kRetracesPerSecond * 100) / 100},
          {"submitted", Iso8601(entry.submittedMs)}};
}

// The cursor of the page after `entry`: its place in the order, as text.
std::string CursorOf(const Entry& entry) {
  // The id comes last so that entries with equal gifts, level and length still have distinct
  // cursors. CursorFrom reads the parts in this same order, so the two must change together.
  return std::to_string(entry.gifts) + "." + std::to_string(entry.level) + "." +
         std::to_string(entry.gameLength) + "." + std::to_string(entry.id);
}

// Splits at the first three dots and takes the rest as the fourth part: "12.3.4567.89" gives {12,
// 3, 4567, 89}. With fewer dots find fails; a fourth dot lands in the last part, which WholeNumber
// then refuses. *key is written only when all four parts are good.
bool CursorFrom(const std::string& text, OrderKey* key) {
  int64_t parts[4];
  size_t at = 0;
  for (int i = 0; i < 4; ++i) {
    const size_t dot = i < 3 ? text.find('.', at) : text.size();
    if (dot == std::string::npos) return false;
    if (!WholeNumber(text.substr(at, dot - at), 0, INT64_MAX, &parts[i])) return false;
    at = dot + 1;
  }
  *key = {parts[0], parts[1], parts[2], parts[3]};
  return true;
}

// The result is the key of the rate limit. The header counts only when trustProxy is set, because
// without a proxy adding to it the whole value is the client's own text.
std::string ClientAddress(const httplib::Request& req, bool trustProxy) {
  if (trustProxy && req.has_header("X-Forwarded-For")) {
    // The proxy in front adds the address it saw last, at the end of the header or as a header
    // line of its own after the others; what comes before it the client wrote.
    std::string forwarded =
        req.get_header_value("X-Forwarded-For", req.get_header_value_count("X-Forwarded-For") - 1);
    const size_t comma = forwarded.rfind(',');
    // From "a, b" this keeps " b", and the trimming below makes it "b". If nothing but blanks is
    // left, the address of the connection is used instead.
    if (comma != std::string::npos) forwarded = forwarded.substr(comma + 1);
    const size_t first = forwarded.find_first_not_of(" \t");
    const size_t last = forwarded.find_last_not_of(" \t");
    if (first != std::string::npos) return forwarded.substr(first, last - first + 1);
  }
  return req.remote_addr;
}

// Gives 32 hex digits from 16 random bytes. On failure it throws StorageError, which Guarded turns
// into a 503 like a failing database.
std::string NewDeleteToken() {
  unsigned char bytes[16];
  size_t got = 0;
  // getrandom may fill fewer bytes than asked or be interrupted by a signal, so the loop goes on
  // from `got` until all 16 are there.
  while (got < sizeof bytes) {
    const ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw StorageError("no random bytes for a delete token");
    }
    got += static_cast<size_t>(n);
  }
  static const char kHex[] = "0123456789abcdef";
  std::string token;
  for (unsigned char b : bytes) {
    token += kHex[b >> 4];
    token += kHex[b & 15];
  }
  return token;
}

// The id in a path like /api/v1/entries/ID; false for one that is no id.
bool IdOf(const httplib::Request& req, int64_t* id) { return WholeNumber(req.matches[1], 1, INT64_MAX, id); }

// The body's JSON object, refusing nesting deeper than a submission has.
bool BodyObject(const std::string& body, json* value) {
  bool deep = false;
  *value = json::parse(
      body,
      [&deep](int depth, json::parse_event_t, json&) {
        // The flag stays set once anything lies deeper than 2, and every later call then returns
        // false, so the parser keeps no more of the document.
        deep = deep || depth > 2;
        return !deep;
      },
      false);
  // With exceptions turned off in the parse call, malformed text comes back as a discarded value,
  // not as a throw. An array or a bare string is valid JSON but is refused here too.
  return !deep && !value->is_discarded() && value->is_object();
}

// The steps go from cheap to costly: rate limit, shape of the body, name, the code itself, a
// look-up by hash, and only then a run of the recording. Each refusal ends the request before the
// next step, and nothing is stored until the run has succeeded.
void Submit(Api& api, const httplib::Request& req, httplib::Response& res) {
  const std::string address = ClientAddress(req, api.settings.trustProxy);
  // The steady clock keeps the rate limit unaffected by changes to the system time; the entry's
  // own time comes from NowMs. One `now` serves both the check and the wait reported.
  const auto now = std::chrono::steady_clock::now();
  if (!api.rateLimit.Allow(address, now))
    return Refuse(res, 429, "too many submissions from one address; try again later",
                  api.rateLimit.RetryAfterSeconds(address, now));
  json body;
  if (!BodyObject(req.body, &body)) return Refuse(res, 400, "the body is not a JSON object");
  const auto code = body.find("code");
  const auto name = body.find("name");
  if (code == body.end() || !code->is_string()) return Refuse(res, 400, "the body has no \"code\" string");
  if (name == body.end() || !name->is_string()) return Refuse(res, 400, "the body has no \"name\" string");
  const std::string playerName = name->get<std::string>();
  if (const std::string problem = NameProblem(playerName); !problem.empty()) return Refuse(res, 400, problem);
  SubmissionCheck check = CheckSubmission(code->get<std::string>(), api.settings.limits);
  if (check.status != 0) return Refuse(res, check.status, check.error);
  Submission& submission = check.submission;
  // Answers with the stored entry's figures, status 200 and no delete token. Rank 0 stands for an
  // entry the storage gives no rank for.
  auto answerDuplicate = [&](const Entry& entry) {
    json answer = {{"id", entry.id},
                   {"rank", api.storage.Rank(entry.id).value_or(0)},
                   {"gifts", entry.gifts},
                   {"level", entry.level},
                   {"game_length", entry.gameLength},
                   {"duplicate", true}};
    Answer(res, 200, answer);
  };
  // A recording already in the table is answered from there, which spares the verifier a second
  // run.
  if (std::optional<Entry> existing = api.storage.GetByHash(submission.hash))
    return answerDuplicate(*existing);
  std::optional<std::future<Verification>> pending = api.verifier.Submit(submission.recording);
  // No future means the verifier did not take the job, so the client is told to come back in 2
  // seconds.
  if (!pending) return Refuse(res, 503, "the server is busy verifying; try again shortly", 2);
  // Blocks this request's thread until the verifier has finished with the recording.
  const Verification verified = pending->get();
  if (verified.status != 0)
    return Refuse(res, verified.status, verified.error, verified.status == 503 ? 5 : 0);
  // The token leaves the server once, in the 201 answer below. Storage gets only its SHA-256, so a
  // lost token cannot be read back from the table.
  const std::string token = NewDeleteToken();
  Entry entry;
  entry.name = playerName;
  // Gifts, level and length come from the verifier's run; the name is the client's, checked above.
  entry.gifts = verified.delivered;
  entry.level = verified.level;
  entry.gameLength = verified.retraces;
  entry.version = submission.version;
  entry.submittedMs = NowMs();
  entry.code = submission.code;
  entry.hash = submission.hash;
  entry.deleteTokenHash = Sha256Hex(token);
  // On a duplicate, the result carries the entry stored before, and the token made above is
  // dropped without being sent.
  const InsertResult inserted = api.storage.Insert(entry);
  // Another request with the same recording may have stored it while this one ran.
  if (inserted.duplicate) return answerDuplicate(inserted.entry);
  json answer = {{"id", inserted.entry.id},
                 {"rank", api.storage.Rank(inserted.entry.id).value_or(0)},
                 {"gifts", entry.gifts},
                 {"level", entry.level},
                 {"game_length", entry.gameLength},
                 {"delete_token", token},
                 {"duplicate", false}};
  Answer(res, 201, answer);
}

void Top(Api& api, const httplib::Request& req, httplib::Response& res) {
  int64_t limit = 20;
  if (req.has_param("limit") && !WholeNumber(req.get_param_value("limit"), 1, kMostPage, &limit))
    return Refuse(res, 400, "limit is a whole number 1 to " + std::to_string(kMostPage));
  std::optional<OrderKey> after;
  if (req.has_param("after")) {
    OrderKey key;
    if (!CursorFrom(req.get_param_value("after"), &key))
      return Refuse(res, 400, "after is no cursor of this table");
    after = key;
  }
  const std::vector<RankedEntry> page = api.storage.Top(static_cast<int>(limit), after);
  json entries = json::array();
  for (const RankedEntry& ranked : page) entries.push_back(Row(ranked.entry, ranked.rank));
  json answer = {{"entries", entries}, {"next", nullptr}};
  // A full page may have more after it. When the table ends exactly there, the cursor leads to an
  // empty page whose next is null: 40 entries at limit 20 take three requests. The limit is at
  // least 1, so back() has an element here.
  if (static_cast<int64_t>(page.size()) == limit) answer["next"] = CursorOf(page.back().entry);
  Answer(res, 200, answer);
}

void GetEntry(Api& api, const httplib::Request& req, httplib::Response& res) {
  int64_t id = 0;
  if (!IdOf(req, &id)) return Refuse(res, 404, "no such entry");
  const std::optional<Entry> entry = api.storage.Get(id);
  // Get and Rank are separate calls, so an entry may vanish between them; a missing rank is
  // therefore a 404 as well.
  const std::optional<int64_t> rank = entry ? api.storage.Rank(id) : std::nullopt;
  if (!entry || !rank) return Refuse(res, 404, "no entry " + std::to_string(id));
  json answer = Row(*entry, *rank);
  answer["version"] = entry->version;
  answer["code"] = entry->code;
  Answer(res, 200, answer);
}

void Around(Api& api, const httplib::Request& req, httplib::Response& res) {
  int64_t id = 0, n = 5;
  if (!IdOf(req, &id)) return Refuse(res, 404, "no such entry");
  if (req.has_param("n") && !WholeNumber(req.get_param_value("n"), 0, kMostAround, &n))
    return Refuse(res, 400, "n is a whole number 0 to " + std::to_string(kMostAround));
  const std::vector<RankedEntry> around = api.storage.Around(id, static_cast<int>(n));
  // An id that is not in the table shows as an empty list.
  if (around.empty()) return Refuse(res, 404, "no entry " + std::to_string(id));
  json entries = json::array();
  for (const RankedEntry& ranked : around) entries.push_back(Row(ranked.entry, ranked.rank));
  Answer(res, 200, {{"id", id}, {"entries", entries}});
}

// The delete token, from where a client may put it: the Authorization header ("Bearer TOKEN"),
// an X-Delete-Token header, a "token" parameter or a JSON body {"delete_token": TOKEN}.
std::string DeleteTokenOf(const httplib::Request& req) {
  // The first place that holds a token decides, and later ones are not tried. A header or
  // parameter that is present but empty thus gives "", which DeleteEntry reports as missing. An
  // Authorization header of another scheme is passed over.
  const std::string authorization = req.get_header_value("Authorization");
  if (authorization.rfind("Bearer ", 0) == 0) return authorization.substr(7);
  if (req.has_header("X-Delete-Token")) return req.get_header_value("X-Delete-Token");
  if (req.has_param("token")) return req.get_param_value("token");
  json body;
  if (BodyObject(req.body, &body) && body.contains("delete_token") && body["delete_token"].is_string())
    return body["delete_token"].get<std::string>();
  return "";
}

void DeleteEntry(Api& api, const httplib::Request& req, httplib::Response& res) {
  int64_t id = 0;
  if (!IdOf(req, &id)) return Refuse(res, 404, "no such entry");
  const std::string token = DeleteTokenOf(req);
  if (token.empty()) return Refuse(res, 400, "the delete token is missing");
  // The token is hashed the same way as in Submit, since the table holds only hashes to compare
  // with.
  switch (api.storage.Delete(id, Sha256Hex(token))) {
    case DeleteResult::kDeleted: return Answer(res, 200, {{"id", id}, {"deleted", true}});
    case DeleteResult::kNotFound: return Refuse(res, 404, "no entry " + std::to_string(id));
    case DeleteResult::kWrongToken: return Refuse(res, 403, "that is not this entry's delete token");
  }
}

// Runs a route; a database that fails is a 503 the client may try again after.
template <typename Route>
httplib::Server::Handler Guarded(Api& api, Route route) {
  // The handler keeps a reference to `api`, which must outlive the server, and its own copy of the
  // route. Exceptions other than StorageError pass through to the exception handler set in
  // AddApiRoutes.
  return [&api, route](const httplib::Request& req, httplib::Response& res) {
    try {
      route(api, req, res);
    } catch (const StorageError& error) { Refuse(res, 503, "the table is not available now", 5); }
  };
}

}  // namespace

std::string ErrorBody(const std::string& error) { return Dump(json{{"error", error}}) + "\n"; }

void AddApiRoutes(httplib::Server& http, Api& api) {
  http.Post("/api/v1/entries", Guarded(api, Submit));
  http.Get("/api/v1/top", Guarded(api, Top));
  // The pattern takes any single path segment, not just digits, so that IdOf decides and a bad id
  // gets the route's own 404.
  http.Get(R"(/api/v1/entries/([^/]+))", Guarded(api, GetEntry));
  http.Delete(R"(/api/v1/entries/([^/]+))", Guarded(api, DeleteEntry));
  http.Get(R"(/api/v1/around/([^/]+))", Guarded(api, Around));
  http.Get("/healthz", Guarded(api, [](Api& api, const httplib::Request&, httplib::Response& res) {
             Answer(res, 200, {{"status", "ok"}, {"entries", api.storage.Count()}});
           }));
  // Copied, because the handler below captures it by value and runs long after this function has
  // returned.
  const std::string origin = api.settings.allowOrigin;
  // Answers a browser's CORS preflight with an empty 204; the headers that matter to it are added
  // by the post-routing handler.
  http.Options(R"(/api/v1/.*)", [](const httplib::Request&, httplib::Response& res) { res.status = 204; });
  http.set_post_routing_handler([origin](const httplib::Request& req, httplib::Response& res) {
    if (req.path.rfind("/api/", 0) == 0 || req.path == "/healthz")
      res.set_header("Cache-Control", "no-store");
    res.set_header("X-Content-Type-Options", "nosniff");
    // The page asks its site's records.json which table to show; served from here, the table is
    // the page's own origin.
    if (req.path == "/records.json") {
      res.set_header("X-Gift-Relay-Table", "/api/v1");
      // Browsers may keep the file but must ask again before using it, so the header above is not
      // taken from an old copy.
      res.set_header("Cache-Control", "no-cache");
    }
    // With no origin configured, no CORS headers are sent, and browsers let only pages of the same
    // origin read the answers.
    if (!origin.empty() && req.path.rfind("/api/", 0) == 0) {
      res.set_header("Access-Control-Allow-Origin", origin);
      res.set_header("Vary", "Origin");
      if (req.method == "OPTIONS") {
        res.set_header("Access-Control-Allow-Methods", "GET, POST, DELETE, OPTIONS");
        res.set_header("Access-Control-Allow-Headers", "Content-Type, Authorization, X-Delete-Token");
        res.set_header("Access-Control-Max-Age", "600");
      }
    }
  });
  // Whatever the library answers by itself (too large, no such route) is one line of JSON too.
  http.set_error_handler([](const httplib::Request& req, httplib::Response& res) {
    // Routes that refused by themselves already have a body, which must not be replaced by the
    // general text.
    if (!res.body.empty()) return;
    const std::string error = res.status == 413   ? "the request is too large"
                              : res.status == 404 ? "not found"
                              : res.status == 400 ? "the request is malformed"
                                                  : "the request cannot be answered";
    // A 404 outside /api/ is left without a JSON body.
    if (req.path.rfind("/api/", 0) == 0 || res.status != 404)
      res.set_content(ErrorBody(error), "application/json");
  });
  // The client gets a fixed text; what the exception says is not passed on.
  http.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
    res.status = 500;
    res.set_content(ErrorBody("the server failed on this request"), "application/json");
  });
}

}  // namespace server
