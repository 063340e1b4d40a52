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

}  // namespace platform
