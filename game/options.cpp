// The game's options, added to the host's table.
#include "game/options.h"

#include "fb/version.h"
#include "game/keys_help.h"
#include "game/numbers.h"
#include "game/record_table.h"
#include "game/run_game.h"
#include "platform/command_line/quoted_field.h"
#include "platform/run/replay_limits.h"

namespace {

// Turns the game's command-line text into a GameOptions and explains in one line what is wrong
// when it cannot. Small setters each check one value, write it through a pointer and return an
// empty string, or return the complaint and leave the target alone. GameOptionTable binds them to
// option names, and GameCommandLine wraps that table with help text, exit statuses and a final
// check. That check runs Conflicts, which judges options against each other rather than one by
// one. The GameOptions must outlive the command line built from it, since the setters and the
// check keep its address.
std::string SetReplaySpeed(GameOptions* o, const std::string& value) {
  for (int speed : {1, 2, 4, 8, 16}) {
    // The text is compared, not parsed, so "04", "+4" and "4 " are refused along with 3 or 32.
    if (value == std::to_string(speed)) {
      o->replaySpeed = speed;
      // 1 is both the default and a legal value, so the number alone cannot tell Conflicts that
      // the option was given.
      o->replaySpeedGiven = true;
      return "";
    }
  }
  return "expected 1, 2, 4, 8 or 16, got '" + value + "'";
}

std::string SetRecordsLimit(GameOptions* o, const std::string& value) {
  // Matching against the text of each allowed number needs no parsing and so cannot overflow:
  // "100" passes, while "0", "101" and "007" do not.
  for (int n = 1; n <= 100; ++n)
    if (value == std::to_string(n)) {
      o->recordsLimit = n;
      // Lets Conflicts refuse a --limit 10 without --records, though 10 equals the default.
      o->recordsLimitGiven = true;
      return "";
    }
  return "expected a number from 1 to 100, got " + platform::QuotedField(value);
}

// Shared by the three options that take a table's address. The parsed form serves only as the
// check and is dropped; the target keeps the text as typed, and keeps its old value on an error.
std::string SetUrl(std::string* target, const std::string& value) {
  table::TableUrl url;
  std::string error;
  if (!table::ParseTableUrl(value, &url, &error)) return error;
  *target = value;
  return "";
}

// "RETRACE" (within a run's day) or "game N" (N from 1): where --gif-from or --gif-to is.
std::string SetGifPlace(std::string* target, const std::string& value) {
  // Searching backwards from position 0 can match only at the very start, so this is a prefix
  // test.
  const bool game = value.rfind("game ", 0) == 0;
  const std::string number = game ? value.substr(5) : value;
  // Nine digits at most fit a long long with room to spare, so std::stoll below cannot overflow.
  // An empty number, as left by "game ", is refused here.
  bool digits = !number.empty() && number.size() <= 9;
  for (char c : number) digits = digits && c >= '0' && c <= '9';
  // The digit test must come first: it keeps std::stoll, which throws on text without a number,
  // from seeing such text. "0" passes as a retrace but "game 0" does not, as games count from 1;
  // both forms share the upper limit.
  if (!digits || (game && std::stoll(number) == 0) || std::stoll(number) > platform::kMostRetraces)
    return "expected a retrace from 0 to " + std::to_string(platform::kMostRetraces) + " or 'game N', got " +
           platform::QuotedField(value);
  *target = value;
  return "";
}

// A link is printed as it is given: one with blanks or control bytes would be no link, and
// would write them to the terminal.
std::string SetShareBase(GameOptions* o, const std::string& value) {
  bool plain = !value.empty();
  // The bytes are read as unsigned so that those of UTF-8 letters pass: 0xC3 is 195 here, but
  // would be negative as a signed char and fail the comparison with 0x20.
  for (unsigned char c : value) plain = plain && c > 0x20 && c != 0x7F;
  if (!plain)
    return "expected a URL without blanks or control characters, got " + platform::QuotedField(value);
  o->shareBase = value;
  return "";
}

// Each row holds the name, the value's placeholder, the help text and the setter. An empty
// placeholder goes with an option that takes no value.
platform::OptionTable GameOptionTable(GameOptions* o) {
  return {
      {"--trace", "FILE", "write a trace of the run to FILE", platform::SetsName(&o->traceFile)},
      {"--replay", "FILE|LINK", "play a recording (a file, or a #replay= link); never touches the record",
       platform::SetsName(&o->replay)},
      {"--replay-record", "", "watch the game that set the record (enkka.rec)",
       platform::SetsFlag(&o->replayRecord)},
      {"--replay-speed", "N", "window replay: start at N times real speed (1, 2, 4, 8, 16)",
       [o](const std::string& v) { return SetReplaySpeed(o, v); }},
      {"--replay-from-start", "", "replay: show the title and menu too, not only from the first game",
       [o](const std::string&) {
         o->replayFromStartGiven = true;
         return std::string();
       }},
      {"--share", "FILE", "print the recording FILE as a link fragment, #replay=CODE",
       platform::SetsName(&o->share)},
      {"--share-base", "URL", "with --share: print the whole link, URL#replay=CODE",
       [o](const std::string& v) { return SetShareBase(o, v); }},
      {"--gif", "OUT.gif", "replay: write the run's best game (most gifts) as an animated GIF",
       platform::SetsName(&o->gifFile)},
      {"--gif-from", "N|'game N'", "with --gif: start the GIF at retrace N, or at the start of game N",
       [o](const std::string& v) { return SetGifPlace(&o->gifFrom, v); }},
      {"--gif-to", "N|'game N'", "with --gif: end the GIF at retrace N, or after the map of game N",
       [o](const std::string& v) { return SetGifPlace(&o->gifTo, v); }},
      {"--submit", "URL", "send a game (FILE or LINK, default enkka.rec) to the record table at URL",
       [o](const std::string& v) { return SetUrl(&o->submitUrl, v); }},
      {"--name", "NAME", "with --submit: the name the entry goes under", platform::SetsName(&o->submitName)},
      {"--records", "URL", "print the best entries of the record table at URL, each with its link",
       [o](const std::string& v) { return SetUrl(&o->recordsUrl, v); }},
      {"--limit", "N", "with --records: how many entries (1 to 100, default 10)",
       [o](const std::string& v) { return SetRecordsLimit(o, v); }},
      {"--records-url", "URL", "the record table the record map says the record's rank on",
       [o](const std::string& v) { return SetUrl(&o->standingUrl, v); }},
  };
}

// The options that only go with others.
std::string Conflicts(GameOptions& o, const std::vector<std::string>& rest) {
  // The first conflict found is the one reported, so the order of these tests decides which
  // message a user with several mistakes sees.
  if (!o.submitUrl.empty() && !o.recordsUrl.empty()) return "--submit and --records: give one of them";
  if (o.submitUrl.empty() && !o.submitName.empty()) return "--name: only with --submit";
  if (o.recordsUrl.empty() && o.recordsLimitGiven) return "--limit: only with --records";
  if (!o.submitUrl.empty()) {
    // One game at most: a second argument is a mistake.
    if (rest.size() > 1) return platform::UnexpectedArgument({rest.begin() + 1, rest.end()});
    // With no argument submitGame stays empty, which stands for the record's game.
    if (rest.size() == 1) o.submitGame = rest[0];
  } else if (const std::string unexpected = platform::UnexpectedArgument(rest); !unexpected.empty()) {
    return unexpected;
  }
  // Either way of choosing a recording counts as a replay for the tests below.
  const bool replay = !o.replay.empty() || o.replayRecord;
  if (!o.replay.empty() && o.replayRecord) return "--replay and --replay-record: give one of them";
  if (replay && !o.host.keysFile.empty())
    return "--keys: a replay plays its own keys; give --replay or --keys";
  if (!replay && (o.replaySpeedGiven || o.replayFromStartGiven))
    return std::string(o.replaySpeedGiven ? "--replay-speed" : "--replay-from-start") +
           ": only with --replay";
  // Together with the next test this makes a chain: --gif-from or --gif-to needs --gif, which in
  // turn needs a replay.
  if (!replay && !o.gifFile.empty()) return "--gif: only with --replay or --replay-record";
  if (o.gifFile.empty() && (!o.gifFrom.empty() || !o.gifTo.empty()))
    return std::string(o.gifFrom.empty() ? "--gif-to" : "--gif-from") + ": only with --gif";
  // The rule goes one way only: --share without a base is fine and prints just the fragment.
  if (!o.shareBase.empty() && o.share.empty()) return "--share-base: only with --share";
  return "";
}

}  // namespace

platform::ProgramCommandLine GameCommandLine(GameOptions* options) {
  platform::ProgramCommandLine program;
  program.name = "giftrelay";
  program.version = giftrelay::kVersion;
  program.usage =
      "[options]\n       giftrelay --submit URL [--name NAME] [FILE | LINK]\n       giftrelay --records URL "
      "[--limit N]";
  program.about = "Plays Gift Relay in a window, or headless with --headless.\n";
  program.options = GameOptionTable(options);
  program.arguments = platform::ProgramArguments::kPlain;
  program.helpAfterOptions = GameKeysHelp();
  program.exitStatuses = {
      {platform::kExitOk,
       "left through the menu, or ended from outside (window closed, SIGINT, SIGTERM, SIGHUP)"},
      {platform::kExitStartFailure,
       "it could not start (no window, too little memory, a picture, the -C folder, the trace file, a --keys "
       "file or a --replay file unusable), or the display or the window went away during the run; the record "
       "is saved"},
      {platform::kExitUsage,
       "a usage error: an unknown option, a bad value, an argument the game does not take, --keys without "
       "--headless; a --replay or --share that is no recording, of an unknown version or past the limits of "
       "a run, or a #replay= link that does not decode"},
      {platform::kExitRunLimit,
       "a headless run reached its limit: --max-retraces, or the key script is spent, or the game waits for "
       "a key it never sends"},
      {kExitOverflow, "the game's 16-bit arithmetic overflowed"},
      {kExitNotWritten,
       "the run ended as for 0, but the --trace file, a --screenshot, the --gif or the --record file could "
       "not "
       "be written whole"},
  };
  // The lambda holds the pointer, not a copy, so Conflicts sees what the setters wrote.
  program.check = [options](const platform::ParseResult& parsed) {
    // Must come before Conflicts, which reads host.keysFile to refuse --keys with a replay.
    options->host = parsed.options;
    return Conflicts(*options, parsed.rest);
  };
  return program;
}

// The setters fill result.options during the parse, while the host's options and the error come
// back in the parse result. A setter writes as soon as it accepts a value, so the options may be
// partly filled when error is not empty.
GameArguments ParseGameArguments(int argc, char** argv) {
  GameArguments result;
  const platform::ParseResult parsed =
      platform::ParseCommandLine(argc, argv, GameCommandLine(&result.options));
  result.options.host = parsed.options;
  result.error = parsed.error;
  return result;
}

// Builds the same command line as a real parse, so the help lists the very options that are
// accepted. The setters need some object to point at, but no value is parsed into it here.
std::string GameHelp() {
  GameOptions unused;
  return platform::ProgramHelp(GameCommandLine(&unused));
}
