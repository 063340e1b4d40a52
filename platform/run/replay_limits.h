// The one table of limits on what a run may be given to play: a recording, a link, a --keys
// script, the page's replays, and what a server is sent. A link is something strangers send,
// so what it may ask of a machine is bounded here, before anything runs: a run of at most a
// day of game time, no more keys than a person types in it, and no more bytes than that takes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

// The latest retrace anything may name: a key, --screenshot, --max-retraces. A day of game
// time (86,400 s at 70.086 retraces a second), a few seconds on the headless machine, and far
// from where the run's clock (1000 ticks a retrace, hundredths of a second) could overflow.
constexpr int64_t kMostRetraces = 6055430;

// The most keys a run holds: a person typing three keys a second for a whole day.
constexpr int64_t kMostKeys = 300000;
// A person types no more than about one key a retrace (70 a second, above any key repeat) on
// average: by retrace R a run holds at most kKeysBeyondPace + R keys (and never more than
// kMostKeys).
constexpr int64_t kKeysBeyondPace = 600;

// The most bytes of a recording or --keys file, and of a link's recording unpacked: what
// kMostKeys keys take as text, and room for comments.
constexpr size_t kMostRecordingBytes = 8u << 20;

// The most keys a run may hold up to and including retrace `retrace`.
int64_t MostKeysBy(int64_t retrace);

// Why the `count`th key of a run (counted from 1), at `retrace`, is past the limits; empty
// when it is within them. One line without the file's name, e.g. "retrace 7000000 is past a
// day of game time (6055430 retraces)".
std::string KeyBeyondLimits(int64_t count, int64_t retrace);

}  // namespace platform
