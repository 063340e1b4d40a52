// libFuzzer target: arbitrary bytes as a submission to the record table, a name and a code
// split at the first newline. The name is taken or refused in one line; the code is refused in
// one line with 413 or 422, or read as a recording whose code, as the server writes it, reads
// back to the same recording under the same hash.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "game/share_code.h"
#include "server/names.h"
#include "server/submission.h"

namespace {

void Check(bool ok, const char* what, const std::string& text) {
  if (ok) return;
  std::fprintf(stderr, "fuzz_submission: %s\n%s\n", what, text.c_str());
  std::abort();
}

bool OneLine(const std::string& text) { return !text.empty() && text.find('\n') == std::string::npos; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const size_t newline = input.find('\n');
  const std::string name = newline == std::string::npos ? "" : input.substr(0, newline);
  const std::string code = newline == std::string::npos ? input : input.substr(newline + 1);

  const std::string problem = server::NameProblem(name);
  Check(problem.empty() || OneLine(problem), "a name's problem is not one line", problem);
  if (problem.empty()) {
    for (unsigned char c : name) Check(c >= 0x20 && c != 0x7f && c != '<' && c != '"', "a name took", name);
  }

  server::SubmissionLimits limits;
  const server::SubmissionCheck check = server::CheckSubmission(code, limits);
  if (check.status != 0) {
    Check(check.status == 413 || check.status == 422, "a refusal of another status", check.error);
    Check(OneLine(check.error), "a refusal is not one line", check.error);
    return 0;
  }
  const server::Submission& s = check.submission;
  Check(s.hash.size() == 64 && s.hash.find_first_not_of("0123456789abcdef") == std::string::npos, "no hash",
        s.hash);
  Check(s.lastRetrace <= limits.mostRetraces, "a key past the longest game", code);
  std::string recording, error;
  Check(DecodeShareCode(s.code, &recording, &error), "the server's code does not read", error);
  Check(recording == s.recording, "the server's code reads as another recording", s.code);
  const server::SubmissionCheck again = server::CheckSubmission(s.code, limits);
  Check(again.status == 0 && again.submission.hash == s.hash, "the server's code is another entry", s.code);
  return 0;
}
