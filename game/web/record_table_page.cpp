// The record table's client in the page's build: the page talks to the table itself (records.js),
// so the game there sends nothing; every request ends at once as one that reached no table.
#include "game/record_table.h"

#include <cstdio>

namespace table {
namespace {

int NoTableHere() {
  std::fprintf(stderr, "giftrelay: the page reaches the record table itself\n");
  return 1;
}

}  // namespace

Answer Get(const TableUrl&, const std::string&) {
  return {false, 0, "", "", "no network in the page's game"};
}
Answer PostJson(const TableUrl&, const std::string&, const std::string&) {
  return {false, 0, "", "", "no network in the page's game"};
}
int SubmitGame(const std::string&, const std::string&, const std::string&) { return NoTableHere(); }
int PrintRecords(const std::string&, int) { return NoTableHere(); }
bool FetchTop(const TableUrl&, int, std::vector<Entry>*, std::string* error) {
  *error = "no network in the page's game";
  return false;
}

}  // namespace table
