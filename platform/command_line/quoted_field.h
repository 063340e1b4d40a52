// A piece of what the user gave (an option's value, a key name from a script), quoted for a
// one-line message: however long it is or whatever bytes it holds, the message stays one
// short line that a terminal shows as it is.
#pragma once
#include <cstddef>
#include <string>

namespace platform {

// The most characters of a field a message quotes.
constexpr size_t kQuotedFieldLength = 60;

// 'text' with control bytes escaped (\n, \t, \r, \xNN; a backslash as \\). A longer field
// shows its first kQuotedFieldLength characters, then "..." and its whole length in bytes:
// 'aaaa...' (200000 bytes).
std::string QuotedField(const std::string& text);

// The longest plain name a message shows whole: a path of a few folders deep, as a build or a
// home folder makes them, stays readable where a field would be cut at kQuotedFieldLength.
constexpr size_t kPlainNameLength = 255;

// A name (a file's, a folder's) for a message: as it is when it is plain ASCII (no control
// byte, quote or backslash) of at most kPlainNameLength bytes, so that the usual
// "enkka.rec: ..." reads as before; otherwise QuotedField(name), so that no name can write to
// the terminal or stretch the line.
std::string QuotedName(const std::string& name);

}  // namespace platform
