// The map screen: one small gift per delivered gift on a white spot of the map, then a key.
#pragma once
#include <cstdint>
#include <string>

// Candidate points drawn for one marker before the search gives up (see map.cpp).
constexpr int32_t kMaxMarkerDraws = 160000;

// Returns with the menu picture loaded, shown and faded in. The key that closed the map stays
// queued for the caller. `note`, when there is one, is written under the count (the record's
// rank on a record table).
void ShowMap(int16_t count, const std::string& note = "");
