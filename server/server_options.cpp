// The server's options, beside the host options every program takes.
#include "server/server_options.h"

#include <cmath>

#include "fb/version.h"

namespace server {
namespace {

// Checks the text of each option and writes accepted values into a ServerOptions that the caller
// owns. ServerCommandLine bundles the option table with the program's name, usage and exit
// statuses. A function in the table takes the given text and returns an error message, or an empty
// string when the value was taken. The three Set functions write to their target only after their
// checks have passed. The table keeps the bare pointer, so the ServerOptions must outlive the
// returned command line.
std::string SetListen(ServerOptions* o, const std::string& value) {
  // The last colon splits, as an IPv6 address holds colons itself: "[::1]:8070" gives host ::1 and
  // port 8070.
  const size_t colon = value.rfind(':');
  if (colon == std::string::npos || colon == 0) return "expected ADDRESS:PORT, e.g. 127.0.0.1:8070";
  std::string host = value.substr(0, colon);
  if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  const std::string port = value.substr(colon + 1);
  // At most five digits keep std::stoi within int: 99999 converts and is then refused by the range
  // test.
  if (port.empty() || port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos ||
      std::stoi(port) > 65535)
    return "expected a port 0 to 65535 after the colon";
  o->listenHost = host;
  o->listenPort = std::stoi(port);
  return "";
}

// A whole number from `least` to `most`.
std::string SetCount(int* target, const std::string& value, int least, int most) {
  // Nine digits at most fit a 32-bit int, and the text is tested before std::stoi, which would
  // throw on an empty or non-numeric one.
  if (value.empty() || value.size() > 9 || value.find_first_not_of("0123456789") != std::string::npos ||
      std::stoi(value) < least || std::stoi(value) > most)
    return "expected a whole number " + std::to_string(least) + " to " + std::to_string(most);
  *target = std::stoi(value);
  return "";
}

// Seconds, or minutes and hours with "m" and "h": "90", "30m", "1h".
std::string SetDuration(double* seconds, const std::string& value, double most) {
  double unit = 1;
  std::string number = value;
  // Takes off one unit letter only: "30m" becomes 30 times 60, or 1800 seconds, while "1h30m"
  // leaves "1h30", where strtod stops at the h and the value is refused.
  if (!number.empty() && (number.back() == 'm' || number.back() == 'h' || number.back() == 's')) {
    unit = number.back() == 'h' ? 3600 : number.back() == 'm' ? 60 : 1;
    number.pop_back();
  }
  char* end = nullptr;
  const double parsed = number.empty() ? -1 : std::strtod(number.c_str(), &end);
  // `end` is still null when the number is empty ("m" alone), so that test must come before
  // `*end`. `!(parsed > 0)` also turns away NaN.
  if (number.empty() || *end != '\0' || !(parsed > 0) || parsed * unit > most)
    return "expected a time above 0 and at most " + std::to_string(static_cast<long long>(most)) +
           " seconds (e.g. 90, 30m, 1h)";
  *seconds = parsed * unit;
  return "";
}

platform::OptionTable ServerOptionTable(ServerOptions* o) {
  return {
      {"--listen", "ADDR:PORT", "listen there (default 127.0.0.1:8070; port 0: any free one)",
       [o](const std::string& v) { return SetListen(o, v); }},
      {"--db", "URL",
       "the table: sqlite:PATH or postgresql://... (default: a SQLite file in the data folder)",
       [o](const std::string& v) {
         if (v.rfind("sqlite:", 0) != 0 && v.rfind("postgresql://", 0) != 0 && v.rfind("postgres://", 0) != 0)
           return std::string("expected sqlite:PATH or postgresql://...");
         o->database = v;
         return std::string();
       }},
      {"--workers", "N", "verify N recordings at once (default: one a core)",
       [o](const std::string& v) { return SetCount(&o->workers, v, 1, 1024); }},
      {"--allow-origin", "URL", "let a page from URL use the API (CORS)",
       platform::SetsName(&o->allowOrigin)},
      {"--trust-proxy", "", "take the client's address from X-Forwarded-For (behind a proxy)",
       platform::SetsFlag(&o->trustProxy)},
      {"--site", "DIR", "serve the web site in DIR (default: the build's or the installed site)",
       [o](const std::string& v) {
         // Records that the option was present, which the path alone cannot tell when it is empty.
         o->siteGiven = true;
         return platform::SetsName(&o->site)(v);
       }},
      {"--pictures", "DIR", "the game's pictures, for verifying (default: the build's or the installed)",
       platform::SetsName(&o->pictures)},
      {"--rate", "N", "submissions a minute from one address (default 10; 0: no limit)",
       [o](const std::string& v) { return SetCount(&o->rate, v, 0, 1000000); }},
      {"--max-game-time", "TIME", "the longest recording verified, in game time (default 1h)",
       [o](const std::string& v) {
         double seconds = 0;
         // A day of game time is the longest run any link may hold.
         const std::string error = SetDuration(&seconds, v, 24 * 3600);
         // Rounded to the nearest retrace: 1h is 3600 * 70.086 = 252309.6, stored as 252310, the
         // same as the default. A refused value leaves the old limit in place.
         if (error.empty()) o->maxGameRetraces = std::llround(seconds * kRetracesPerSecond);
         return error;
       }},
      {"--verify-time", "SECONDS", "the wall time one verification may take (default 2)",
       [o](const std::string& v) { return SetDuration(&o->verifySeconds, v, 600); }},
      {"--queue", "N", "verifications that may wait; more are answered 503 (default 64)",
       [o](const std::string& v) { return SetCount(&o->queue, v, 1, 100000); }},
  };
}

}  // namespace

platform::ProgramCommandLine ServerCommandLine(ServerOptions* options) {
  platform::ProgramCommandLine program;
  program.name = "giftrelay-server";
  program.version = giftrelay::kVersion;
  program.usage = "[options]";
  program.about =
      "Keeps Gift Relay's shared record table: every entry is a recording the server has played\n"
      "through itself. Serves the table's API under /api/v1 and the game's web site.\n";
  program.options = ServerOptionTable(options);
  // It runs no machine of its own: which one, how the headless one is driven and -C are not its.
  program.hostOptions = platform::HostOptionNames(std::in_place);
  program.exitStatuses = {
      {platform::kExitOk, "stopped by SIGINT or SIGTERM"},
      {platform::kExitStartFailure,
       "it could not start: the database, the address to listen on, the site or the pictures unusable"},
      {platform::kExitUsage, "a usage error: an unknown option, a bad value, an argument it does not take"},
  };
  return program;
}

}  // namespace server
