// The page makes and reads its links itself (site/replay.js), with the browser's own zlib: the
// program packs nothing.
#include "platform/encoders/encoders.h"

namespace platform {

bool PacksBytes(bool making, std::string* error) {
  *error = making ? "links are made by the page" : "the replay link is read by the page";
  return false;
}

bool PackBytes(const std::vector<uint8_t>&, std::vector<uint8_t>*) { return false; }

bool UnpackBytes(const std::vector<uint8_t>&, size_t, std::vector<uint8_t>*, std::string* error) {
  *error = "is read by the page";
  return false;
}

}  // namespace platform
