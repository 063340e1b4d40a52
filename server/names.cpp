// Which names the table takes. Letters are those of the Latin, Greek and Cyrillic alphabets, so
// that no control, format, combining or look-alike space character ever reaches the table.
#include "server/names.h"

#include <cstdint>

namespace server {
namespace {

// The next UTF-8 character of `text` at `at`, or -1 for bytes that are not shortest-form UTF-8.
int32_t NextCharacter(const std::string& text, size_t* at) {
  const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
  const uint8_t first = byte(*at);
  int length = first < 0x80             ? 1
               : (first & 0xE0) == 0xC0 ? 2
               : (first & 0xF0) == 0xE0 ? 3
               : (first & 0xF8) == 0xF0 ? 4
                                        : 0;
  if (length == 0 || *at + length > text.size()) return -1;
  int32_t c = length == 1 ? first : first & (0x7F >> length);
  for (int i = 1; i < length; ++i) {
    if ((byte(*at + i) & 0xC0) != 0x80) return -1;
    c = (c << 6) | (byte(*at + i) & 0x3F);
  }
  static const int32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  if (c < kLeast[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return -1;
  *at += length;
  return c;
}

bool Letter(int32_t c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return true;
  if (c >= 0xC0 && c <= 0x24F) return c != 0xD7 && c != 0xF7;  // Latin, but for × and ÷
  if (c == 0x386 || (c >= 0x388 && c <= 0x3CE)) return c != 0x38B && c != 0x38D && c != 0x3A2;  // Greek
  return c >= 0x400 && c <= 0x481;  // Cyrillic letters, before its combining marks
}

}  // namespace

std::string NameProblem(const std::string& name) {
  if (name.empty()) return "the name is empty";
  int characters = 0;
  bool visible = false;
  for (size_t at = 0; at < name.size();) {
    const int32_t c = NextCharacter(name, &at);
    if (c < 0) return "the name is not UTF-8 text";
    const bool digit = c >= '0' && c <= '9';
    const bool mark = c == ' ' || c == '-' || c == '_' || c == '.' || c == '\'';
    if (!Letter(c) && !digit && !mark) return "the name may hold letters, digits, spaces and -_.' only";
    visible = visible || c != ' ';
    if (++characters > kMostNameCharacters)
      return "the name is longer than " + std::to_string(kMostNameCharacters) + " characters";
  }
  if (!visible) return "the name is only spaces";
  return "";
}

}  // namespace server
