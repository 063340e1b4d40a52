// Quoting a field for a message.
#include "platform/command_line/quoted_field.h"

#include <cstdio>

namespace platform {
namespace {

void AppendEscaped(unsigned char c, std::string* out) {
  switch (c) {
    case '\n': *out += "\\n"; return;
    case '\t': *out += "\\t"; return;
    case '\r': *out += "\\r"; return;
    case '\\': *out += "\\\\"; return;
    default: break;
  }
  // Bytes from 0x80 up pass unchanged, so UTF-8 characters stay whole; ESC becomes the four
  // characters \x1B.
  if (c < 0x20 || c == 0x7F) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "\\x%02X", c);
    *out += hex;
  } else {
    *out += static_cast<char>(c);
  }
}

// A byte that continues a UTF-8 character (at most three follow its first): no cut before one.
bool Continues(unsigned char c) { return (c & 0xC0) == 0x80; }

}  // namespace

std::string QuotedField(const std::string& text) {
  size_t shown = 0;
  size_t characters = 0;
  while (shown < text.size() && characters < kQuotedFieldLength) {
    ++shown;
    // At most three, so a long run of stray continuation bytes cannot pass as one character: 60
    // characters take in 240 bytes at most.
    for (int k = 0; k < 3 && shown < text.size() && Continues(static_cast<unsigned char>(text[shown])); ++k)
      ++shown;
    ++characters;
  }
  std::string out = "'";
  for (size_t i = 0; i < shown; ++i) AppendEscaped(static_cast<unsigned char>(text[i]), &out);
  // Exactly 60 characters leave no bytes over and close without dots; 61 ASCII letters show 60 and
  // "(61 bytes)".
  if (shown == text.size()) return out + "'";
  return out + "...' (" + std::to_string(text.size()) + " bytes)";
}

std::string QuotedName(const std::string& name) {
  // An empty name is not plain, so it shows as '' instead of leaving a gap in the message.
  bool plain = !name.empty() && name.size() <= kPlainNameLength;
  for (unsigned char c : name) plain = plain && c >= 0x20 && c < 0x7F && c != '\'' && c != '\\';
  return plain ? name : QuotedField(name);
}

}  // namespace platform
