// Verifying a recording: running it on the headless machine, as `giftrelay --headless --replay`
// does, and taking the best game it plays. Run in worker processes (server/verifier_pool.h),
// since the headless machine keeps process-wide state and a run may crash or take too long.
#pragma once
#include <cstdint>
#include <string>

namespace server {

struct Verification {
  int status = 0;     // 0: verified; else the HTTP status the submission gets (422, 503)
  std::string error;  // one line when status is not 0
  int playedGames = 0;
  int delivered = 0, level = 0;     // the best game of the run (most gifts, first of equals)
  int64_t start = 0, retraces = 0;  // where it starts and how long it lasts
};

// Plays `recording` headless in this process, with the game's pictures from `pictures`, in the
// working folder `folder` (a replay writes nothing there), for at most `mostRetraces`.
Verification VerifyHere(const std::string& recording, const std::string& pictures, const std::string& folder,
                        int64_t mostRetraces);

// A verification as one line, and back: what a worker answers.
std::string VerificationLine(const Verification& verification);
Verification VerificationOfLine(const std::string& line);

}  // namespace server
