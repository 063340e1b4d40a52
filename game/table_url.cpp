// A record table's address taken apart, and where a number of gifts stands on it: the parts of
// the table's client that need no network.
#include <algorithm>
#include <cctype>

#include "game/record_table.h"
#include "platform/command_line/quoted_field.h"

namespace table {
namespace {

// Splits a table's address into an origin and a path prefix, and works out a rank from a list of
// entries. The address is checked in full before `url` is written, so a refusal sets only the
// error. Lowering keeps the length, so offsets found in the lowered copy also hold in the original
// text.
std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

bool ParseTableUrl(const std::string& text, TableUrl* url, std::string* error) {
  const std::string lower = Lower(text);
  size_t schemeEnd = 0;
  if (lower.rfind("http://", 0) == 0)
    schemeEnd = 7;
  else if (lower.rfind("https://", 0) == 0)
    schemeEnd = 8;
  else {
    *error = "expected an http:// or https:// URL, got " + platform::QuotedField(text);
    return false;
  }
  const size_t pathStart = text.find('/', schemeEnd);
  const std::string host =
      text.substr(schemeEnd, pathStart == std::string::npos ? std::string::npos : pathStart - schemeEnd);
  const bool clean = std::all_of(text.begin(), text.end(), [](char c) {
    return static_cast<unsigned char>(c) > 0x20 && static_cast<unsigned char>(c) < 0x7F;
  });
  // A query or fragment mark would otherwise stay inside the host or the prefix.
  if (host.empty() || !clean || host.find('@') != std::string::npos ||
      text.find_first_of("?#") != std::string::npos) {
    *error = "expected an http:// or https:// URL with a host, got " + platform::QuotedField(text);
    return false;
  }
  url->origin = lower.substr(0, schemeEnd) + host;
  // Trailing slashes go, so a path of /t// is kept as /t and a lone / as empty.
  url->prefix = pathStart == std::string::npos ? "" : text.substr(pathStart);
  while (!url->prefix.empty() && url->prefix.back() == '/') url->prefix.pop_back();
  return true;
}

// One more than the number of entries strictly above, so equal counts share a rank: 7 among 9, 7,
// 7, 5 is rank 2. If all entries are above, the rank is known only when the list is the whole
// table; otherwise the result is 0. The order of the entries does not matter.
long long RankAmong(const std::vector<Entry>& top, int gifts, bool wholeTable) {
  long long above = 0;
  for (const Entry& e : top) above += e.gifts > gifts;
  return above < static_cast<long long>(top.size()) || wholeTable ? above + 1 : 0;
}

}  // namespace table
