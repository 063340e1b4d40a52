// A link's bytes packed and unpacked by Debian's zlib.
#include <zlib.h>

#include <string>

#include "platform/encoders/encoders.h"

namespace platform {

bool PacksBytes(bool, std::string*) { return true; }

bool PackBytes(const std::vector<uint8_t>& bytes, std::vector<uint8_t>* packed) {
  uLongf packedSize = compressBound(bytes.size());
  packed->resize(packedSize);
  if (compress2(packed->data(), &packedSize, bytes.data(), bytes.size(), 9) != Z_OK) return false;
  packed->resize(packedSize);
  return true;
}

bool UnpackBytes(const std::vector<uint8_t>& packed, size_t most, std::vector<uint8_t>* bytes,
                 std::string* error) {
  // Unpacked a piece at a time, so that a stream cannot ask for more memory than `most`.
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK) {
    *error = "cannot be unpacked";
    return false;
  }
  stream.next_in = const_cast<Bytef*>(packed.data());
  stream.avail_in = static_cast<uInt>(packed.size());
  int result = Z_OK;
  bool tooLarge = false;
  while (result == Z_OK) {
    uint8_t chunk[16384];
    stream.next_out = chunk;
    stream.avail_out = sizeof chunk;
    result = inflate(&stream, Z_NO_FLUSH);
    bytes->insert(bytes->end(), chunk, chunk + (sizeof chunk - stream.avail_out));
    if (bytes->size() > most) {
      tooLarge = true;
      result = Z_MEM_ERROR;
    }
    if (result == Z_BUF_ERROR && stream.avail_in == 0) break;  // the stream was cut
  }
  const bool whole = result == Z_STREAM_END && stream.avail_in == 0;
  inflateEnd(&stream);
  if (tooLarge)
    *error = "unpacks to more than " + std::to_string(most) + " bytes";
  else if (!whole)
    *error = "is cut or damaged";
  return whole;
}

}  // namespace platform
