// A recording as a link: "#replay=CODE", the recording in a compact, versioned encoding, so
// that a game can be sent as a link that plays in the page and no server stores or sees it.
//
// CODE is a version character ("1") and then, in base64url without padding, the zlib stream of
// the recording's bytes: the start time in hundredths, the record (0 for none, else record +
// 32769), the number of keys, and for each key the retraces since the one before times 128
// plus the key's place in a fixed table of keys. Every number is a little-endian base-128
// varint. A code once shared must decode to the same recording in every later version: the
// table and the layout of version 1 never change.
#pragma once
#include <cstddef>
#include <string>

#include "platform/run/replay_limits.h"

constexpr const char* kShareFragment = "#replay=";

// The code of a recording's text (as --record writes it); false with one line in `error` when
// the text is no recording.
bool EncodeShareCode(const std::string& recording, std::string* code, std::string* error);
// The recording's text (with its version, start time and record lines) from a code; false
// with one line in `error` when the code is cut, malformed or of a version this build does not
// know. Its packed bytes may unpack to `mostUnpackedBytes` at most: a reader that trusts a code
// less than the game does (one a stranger sent to a server) asks for less.
bool DecodeShareCode(const std::string& code, std::string* recording, std::string* error,
                     size_t mostUnpackedBytes = platform::kMostRecordingBytes);
// The code of a link ("https://.../index.html#replay=CODE") or fragment ("#replay=CODE");
// false when `text` is neither.
bool ShareCodeOf(const std::string& text, std::string* code);
