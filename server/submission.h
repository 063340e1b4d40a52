// A submitted code, read and checked before any work is spent on it: its size, what it unpacks
// to, its version, its keys, and the hash under which the table knows it.
#pragma once
#include <cstdint>
#include <string>

#include "platform/run/replay_limits.h"

namespace server {

// The server's own limits on what it runs, below the game's limits on every run (which its
// decoding applies first).
struct SubmissionLimits {
  size_t mostCodeBytes = 16 << 10;  // the code's text, link or fragment
  // What the code's packed bytes unpack to; never more than the bytes the keys of a run of
  // `mostRetraces` take (at most 4 a key at a person's pace).
  size_t mostUnpackedBytes = platform::kMostRecordingBytes;
  int64_t mostRetraces = 252310;  // the latest key, and the run: an hour of game time
};

struct Submission {
  std::string code;       // the code as this server writes it (re-packed), without "#replay="
  std::string recording;  // its recording's text, as the game plays it
  std::string hash;       // 64 hex digits: SHA-256 of the recording's text, one text per recording
  int version = 0;        // the code's version
  int64_t keys = 0;
  int64_t lastRetrace = 0;  // of its last key
};

struct SubmissionCheck {
  int status = 0;     // 0: fine; else the HTTP status (413 too large, 422 no playable recording)
  std::string error;  // one line when status is not 0
  Submission submission;
};

// Reads a code as a player gives it: the code itself, "#replay=CODE" or a whole link.
SubmissionCheck CheckSubmission(const std::string& given, const SubmissionLimits& limits);

// Hex SHA-256 of `bytes` (delete tokens are kept only as their hashes).
std::string Sha256Hex(const std::string& bytes);

}  // namespace server
