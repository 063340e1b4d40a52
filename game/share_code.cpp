// The link encoding of recordings, version 1.
#include "game/share_code.h"

#include <cstdint>
#include <vector>

#include "platform/command_line/options.h"
#include "platform/encoders/encoders.h"
#include "platform/run/key_script.h"
#include "platform/run/replay_limits.h"

// Packs a recording into a short text code and unpacks it again. Encoding parses the recording,
// writes its numbers as varints, compresses them and spells the result in base64url after a
// version character. Decoding undoes these steps in reverse order, checks each one, and builds new
// recording text line by line. Both directions go through KeyTable, so a key's position there is
// part of the format.
bool ShareCodeOf(const std::string& text, std::string* code);

namespace {

constexpr char kCodeVersion = '1';
// Must stay above the highest table index, since a key and its delay share one number. The table
// has 16 + 10 + 94 = 120 names, so an index fits the low seven bits. Enter (index 2) pressed 10
// retraces after the key before it is 10 * 128 + 2 = 1282.
constexpr int kKeyCodes = 128;

// The keys by their place, as a key script names them. Version 1's table: never reordered.
const std::vector<std::string>& KeyTable() {
  static const std::vector<std::string> table = [] {
    std::vector<std::string> t = {"Quit", "Esc",   "Enter", "Space", "Tab",  "Backspace", "Up",  "Down",
                                  "Left", "Right", "Home",  "End",   "PgUp", "PgDn",      "Ins", "Del"};
    for (int f = 1; f <= 10; ++f) t.push_back("F" + std::to_string(f));
    const std::string chars =
        "1!2@3#4$5%6^7&8*9(0)-_=+qQwWeErRtTyYuUiIoOpP[{]}aAsSdDfFgGhHjJkKlL;:'\"`~\\|zZxXcCvVbBnNmM,<.>/?";
    for (char c : chars) t.push_back(std::string(1, c));
    return t;
  }();
  return table;
}

// Quit is matched by its flag alone. Other keys are matched by what they type: each name is turned
// into a key and compared, so of two names typing the same the earlier one wins. Returns -1 when
// nothing matches.
int KeyIndex(const platform::ScriptedKey& key) {
  const std::vector<std::string>& table = KeyTable();
  for (size_t i = 0; i < table.size(); ++i) {
    if (i == 0) {
      if (key.quit) return 0;
      continue;
    }
    platform::ScriptedKey named;
    if (!key.quit && platform::KeyFromName(table[i], &named) && named.typed == key.typed)
      return static_cast<int>(i);
  }
  return -1;
}

// Seven bits go into each byte, lowest first, and the top bit says that more follow. 300 becomes
// 0xAC 0x02, and 0 still takes one byte.
void PutVarint(std::vector<uint8_t>* out, uint64_t v) {
  while (v >= 0x80) {
    out->push_back(static_cast<uint8_t>(v | 0x80));
    v >>= 7;
  }
  out->push_back(static_cast<uint8_t>(v));
}

// Moves `at` past the bytes it reads, so successive calls walk through the numbers. False when the
// input ends inside a number or the number does not fit 64 bits.
bool GetVarint(const std::vector<uint8_t>& in, size_t* at, uint64_t* v) {
  *v = 0;
  for (int shift = 0; shift < 64; shift += 7) {
    if (*at >= in.size()) return false;
    const uint8_t byte = in[(*at)++];
    *v |= static_cast<uint64_t>(byte & 0x7F) << shift;
    // The tenth byte lands at shift 63, where one bit is left, so a value above 1 there would
    // overflow.
    if ((byte & 0x80) == 0) return shift < 63 || byte <= 1;
  }
  return false;
}

const char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

std::string Base64Url(const std::vector<uint8_t>& bytes) {
  std::string out;
  for (size_t i = 0; i < bytes.size(); i += 3) {
    const uint32_t n = (bytes[i] << 16) | (i + 1 < bytes.size() ? bytes[i + 1] << 8 : 0) |
                       (i + 2 < bytes.size() ? bytes[i + 2] : 0);
    // A tail of one byte gives two characters and a tail of two gives three, with no padding. The
    // single byte 0xFF becomes "_w".
    const size_t chars = bytes.size() - i >= 3 ? 4 : bytes.size() - i + 1;
    for (size_t c = 0; c < chars; ++c) out += kBase64[(n >> (18 - 6 * c)) & 63];
  }
  return out;
}

// What is wrong with a code's text, if anything.
enum class Base64 { kFine, kNotBase64, kCut };

// Appends a byte whenever eight bits have gathered. A length of 4n + 1 is refused because one
// leftover character carries only six bits, too few for a byte.
Base64 FromBase64Url(const std::string& text, std::vector<uint8_t>* bytes) {
  uint32_t bits = 0;
  int count = 0;
  for (char c : text) {
    int v = -1;
    if (c >= 'A' && c <= 'Z') v = c - 'A';
    if (c >= 'a' && c <= 'z') v = c - 'a' + 26;
    if (c >= '0' && c <= '9') v = c - '0' + 52;
    if (c == '-') v = 62;
    if (c == '_') v = 63;
    if (v < 0) return Base64::kNotBase64;
    bits = (bits << 6) | static_cast<uint32_t>(v);
    count += 6;
    if (count >= 8) {
      count -= 8;
      bytes->push_back(static_cast<uint8_t>(bits >> count));
    }
    // Drops the bits already written out, so at the end `bits` holds only the unused tail that the
    // padding check looks at.
    bits &= (1u << count) - 1;
  }
  // The bits left over are padding and must be zero, so that each recording has one code; a
  // code cut at any character but its last leaves some.
  if (text.size() % 4 == 1 || bits != 0) return Base64::kCut;
  return Base64::kFine;
}

}  // namespace

bool EncodeShareCode(const std::string& recording, std::string* code, std::string* error) {
  if (!platform::PacksBytes(true, error)) return false;
  const platform::KeyScript script = platform::ParseKeyScript(recording, "recording");
  if (!script.error.empty()) {
    *error = script.error;
    return false;
  }
  std::vector<uint8_t> bytes;
  // A recording without a start time plays from the headless machine's noon.
  const double start = script.startTime.value_or(12 * 3600.0);
  // Adding a half rounds to the nearest hundredth, where the cast alone would cut a product lying
  // just under it. Noon is stored as 4320000.
  PutVarint(&bytes, static_cast<uint64_t>(start * 100.0 + 0.5));
  // The shift maps -32768..32767 to 1..65536 and leaves 0 free to mean no record. A record of 0 is
  // therefore stored as 32769 and stays distinct from none.
  PutVarint(&bytes, script.record ? static_cast<uint64_t>(*script.record + 32769) : 0);
  PutVarint(&bytes, script.keys.size());
  int64_t last = 0;
  for (const platform::ScriptedKey& key : script.keys) {
    const int index = KeyIndex(key);
    if (index < 0) {
      *error = "recording: a key the link has no code for";
      return false;
    }
    // The first key counts from retrace 0 and later ones from the key before. Keys must be in time
    // order, because a negative difference would wrap to a huge unsigned number.
    PutVarint(&bytes, static_cast<uint64_t>(key.retrace - last) * kKeyCodes + static_cast<uint64_t>(index));
    last = key.retrace;
  }
  std::vector<uint8_t> packed;
  if (!platform::PackBytes(bytes, &packed)) {
    *error = "recording: cannot compress it";
    return false;
  }
  *code = std::string(1, kCodeVersion) + Base64Url(packed);
  return true;
}

// The caller's recording is assigned only after the last check, so a refused code leaves it
// untouched.
bool DecodeShareCode(const std::string& code, std::string* recording, std::string* error,
                     size_t mostUnpackedBytes) {
  if (!platform::PacksBytes(false, error)) return false;
  auto fail = [error](const std::string& why) {
    *error = "the replay link " + why;
    return false;
  };
  if (code.empty()) return fail("is empty");
  if (code[0] != kCodeVersion) {
    // A byte outside ASCII or below the space is shown as "?", which keeps control bytes and
    // broken characters out of the message.
    const std::string shown =
        static_cast<unsigned char>(code[0]) < 0x80 && code[0] >= ' ' ? code.substr(0, 1) : "?";
    return fail("is of version '" + shown + "', which this build does not know (it plays version 1)");
  }
  std::vector<uint8_t> packed;
  switch (FromBase64Url(code.substr(1), &packed)) {
    case Base64::kNotBase64: return fail("is malformed (not base64url)");
    case Base64::kCut: return fail("is cut or damaged");
    case Base64::kFine: break;
  }
  std::vector<uint8_t> bytes;
  std::string why;
  if (!platform::UnpackBytes(packed, mostUnpackedBytes, &bytes, &why)) return fail(why);
  size_t at = 0;
  uint64_t hundredths = 0, record = 0, count = 0;
  if (!GetVarint(bytes, &at, &hundredths) || !GetVarint(bytes, &at, &record) ||
      !GetVarint(bytes, &at, &count))
    return fail("is cut or damaged");
  // A day has 8640000 hundredths, so the last start accepted is 8639999, or 23:59:59.99.
  if (hundredths >= 8640000) return fail("has a start time past midnight");
  if (record > 65536) return fail("has a record out of range");
  // Each key takes at least one byte, so a larger count cannot be true and is refused before the
  // loop.
  if (count > bytes.size()) return fail("is cut or damaged");
  if (count > static_cast<uint64_t>(platform::kMostKeys))
    return fail("holds " + std::to_string(count) + " keys, more than a person types in a run (at most " +
                std::to_string(platform::kMostKeys) + ")");
  // The start line is written every time, so a recording encoded without a start time comes back
  // with noon spelled out.
  std::string text = platform::VersionLine(1) + "\n" + platform::StartTimeLine(hundredths / 100.0) + "\n";
  if (record != 0) text += platform::RecordLine(static_cast<int>(record) - 32769) + "\n";
  uint64_t retrace = 0;
  const std::vector<std::string>& table = KeyTable();
  for (uint64_t i = 0; i < count; ++i) {
    uint64_t v = 0;
    if (!GetVarint(bytes, &at, &v)) return fail("is cut or damaged");
    const uint64_t index = v % kKeyCodes;
    // Indexes 120 to 127 fit the seven bits but have no name in the table.
    if (index >= table.size()) return fail("names a key this build does not know");
    // Comparing with what is left of the limit, not with a sum, avoids overflow on a huge delay.
    // It also keeps `retrace` within the limit, so the subtraction cannot wrap.
    if (v / kKeyCodes > static_cast<uint64_t>(platform::kMostRetraces) - retrace)
      return fail("runs past a day of game time (" + std::to_string(platform::kMostRetraces) + " retraces)");
    retrace += v / kKeyCodes;
    if (const std::string beyond =
            platform::KeyBeyondLimits(static_cast<int64_t>(i) + 1, static_cast<int64_t>(retrace));
        !beyond.empty())
      return fail("holds " + beyond);
    text += std::to_string(retrace) + " " + table[index] + "\n";
  }
  // The count must account for all the unpacked bytes; leftovers are an error and are not dropped
  // silently.
  if (at != bytes.size()) return fail("has bytes after its keys");
  *recording = std::move(text);
  return true;
}

// Finds the first marker anywhere in the text, so a bare fragment and a whole link both work:
// "#replay=1abc&x" gives "1abc". An empty code still returns true, and DecodeShareCode is what
// refuses it.
bool ShareCodeOf(const std::string& text, std::string* code) {
  const size_t at = text.find(kShareFragment);
  if (at == std::string::npos) return false;
  *code = text.substr(at + std::string(kShareFragment).size());
  // Anything after the code in a link (another part of the fragment) is not the code's.
  const size_t end = code->find_first_of("&#? \t\r\n");
  if (end != std::string::npos) code->resize(end);
  return true;
}
