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

// The packed bytes of a code's base64url text; false for a character that is not base64url.
bool PackedBytes(const std::string& text, std::vector<uint8_t>* bytes) {
  uint32_t bits = 0;
  int count = 0;
  for (char c : text) {
    int v = -1;
    if (c >= 'A' && c <= 'Z') v = c - 'A';
    if (c >= 'a' && c <= 'z') v = c - 'a' + 26;
    if (c >= '0' && c <= '9') v = c - '0' + 52;
    if (c == '-') v = 62;
    if (c == '_') v = 63;
    if (v < 0) return false;
    bits = (bits << 6) | static_cast<uint32_t>(v);
    count += 6;
    if (count >= 8) {
      count -= 8;
      bytes->push_back(static_cast<uint8_t>(bits >> count));
    }
    bits &= (1u << count) - 1;
  }
  return true;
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
  std::vector<uint8_t> packed, unpacked;
  std::string why;
  const size_t mostUnpacked = std::min<size_t>(
      limits.mostUnpackedBytes, 64 + 4 * static_cast<size_t>(platform::MostKeysBy(limits.mostRetraces)));
  if (!PackedBytes(code.substr(1), &packed)) return Refuse(422, "the code is malformed (not base64url)");
  if (!platform::UnpackBytes(packed, mostUnpacked, &unpacked, &why))
    return Refuse(
        422, "the code " + why + " (or unpacks to more than " + std::to_string(mostUnpacked) + " bytes)");
  SubmissionCheck check;
  Submission& s = check.submission;
  std::string error;
  if (!DecodeShareCode(code, &s.recording, &error)) return Refuse(422, error);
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
