// Reading a submitted code with the game's own decoding, after the cheap checks that keep junk
// from costing more than its size.
#include "server/submission.h"

#include <openssl/evp.h>

#include <algorithm>
#include <vector>

#include "game/share_code.h"
#include "platform/encoders/encoders.h"
#include "platform/run/key_script.h"

namespace server {
namespace {

SubmissionCheck Refuse(int status, std::string error) {
  SubmissionCheck check;
  check.status = status;
  check.error = std::move(error);
  return check;
}

}  // namespace

std::string Sha256Hex(const std::string& bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
  static const char kHex[] = "0123456789abcdef";
  std::string hex;
  for (unsigned int i = 0; i < length; ++i) {
    hex += kHex[digest[i] >> 4];
    hex += kHex[digest[i] & 15];
  }
  return hex;
}

SubmissionCheck CheckSubmission(const std::string& given, const SubmissionLimits& limits) {
  if (given.size() > limits.mostCodeBytes)
    return Refuse(413, "the code is longer than " + std::to_string(limits.mostCodeBytes) + " bytes");
  std::string code = given;
  if (std::string inLink; ShareCodeOf(given, &inLink)) code = inLink;
  if (code.empty()) return Refuse(422, "the code is empty");
  // The game reads version 1 only; a code of another version is refused, never reinterpreted.
  if (code[0] != '1')
    return Refuse(422, "the code is of a version this server does not know (it plays version 1)");
  // What the packed bytes unpack to is capped here, far below the game's own cap, before the
  // game's decoding makes a recording's text of them.
  const size_t mostUnpacked = std::min<size_t>(
      limits.mostUnpackedBytes, 64 + 4 * static_cast<size_t>(platform::MostKeysBy(limits.mostRetraces)));
  SubmissionCheck check;
  Submission& s = check.submission;
  std::string error;
  if (!DecodeShareCode(code, &s.recording, &error, mostUnpacked)) return Refuse(422, error);
  const platform::KeyScript script = platform::ParseKeyScript(s.recording, "the recording");
  if (!script.error.empty()) return Refuse(422, script.error);
  if (script.version != platform::kRecordingVersion)
    return Refuse(422, "the recording is of a version this server does not know");
  s.version = script.version;
  s.keys = static_cast<int64_t>(script.keys.size());
  s.lastRetrace = script.keys.empty() ? 0 : script.keys.back().retrace;
  if (s.lastRetrace > limits.mostRetraces)
    return Refuse(422, "the recording's keys run past the longest game time this server plays (" +
                           std::to_string(limits.mostRetraces) + " retraces)");
  if (!EncodeShareCode(s.recording, &s.code, &error)) return Refuse(422, error);
  s.hash = Sha256Hex(s.recording);
  return check;
}

}  // namespace server
