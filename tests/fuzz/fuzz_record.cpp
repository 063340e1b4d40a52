// libFuzzer target: arbitrary bytes as the record file. The game reads the record as its first
// two bytes (one byte: the low byte; none: the value it had), writes it back without changing
// the file, and writes another value over the first two bytes only, keeping every byte after,
// when it is higher; a lower one is not written and the game takes the stored one up.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "game/globals.h"
#include "game/record.h"
#include "tests/support/temp_folder.h"

namespace {

// The record is fsynced at every save: the folder should be in memory (TMPDIR=/dev/shm).
const testsupport::TempFolder& Folder() {
  static const testsupport::TempFolder folder("fuzz_record_");
  return folder;
}

void Check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "fuzz_record: %s\n", what);
  std::abort();
}

std::vector<uint8_t> Contents() {
  std::vector<uint8_t> bytes;
  std::FILE* f = std::fopen(kRecordFile, "rb");
  Check(f != nullptr, "the record file is gone");
  for (int c; (c = std::fgetc(f)) != EOF;) bytes.push_back(static_cast<uint8_t>(c));
  std::fclose(f);
  return bytes;
}

std::vector<uint8_t> WithRecord(std::vector<uint8_t> bytes, int16_t value) {
  if (bytes.size() < 2) bytes.resize(2);
  bytes[0] = static_cast<uint8_t>(static_cast<uint16_t>(value) & 0xFF);
  bytes[1] = static_cast<uint8_t>(static_cast<uint16_t>(value) >> 8);
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Only around the game's calls: libFuzzer names its corpus folders relative to where it started.
  const testsupport::WorkingDirectory inFolder(Folder().path());
  const std::vector<uint8_t> file(data, data + size);
  std::FILE* f = std::fopen(kRecordFile, "wb");
  Check(f != nullptr, "cannot write the record file");
  Check(std::fwrite(data, 1, size, f) == size && std::fclose(f) == 0, "cannot write the record file");

  constexpr int16_t kStart = 0x5A5A;
  ResetRecordWarning();
  G.Record = kStart;
  LoadRecord();
  const int16_t expected = size >= 2   ? static_cast<int16_t>(data[0] | data[1] << 8)
                           : size == 1 ? static_cast<int16_t>(data[0])
                                       : kStart;
  Check(G.Record == expected, "the record read is not the file's first two bytes");

  SaveRecord();
  Check(Contents() == (size >= 2 ? file : WithRecord(file, expected)),
        "writing back what was read changed the file");
  const auto other = static_cast<int16_t>(~expected);
  G.Record = other;
  SaveRecord();
  if (other > expected) {
    Check(Contents() == WithRecord(file, other), "a new record changed more than the first two bytes");
  } else {
    Check(Contents() == WithRecord(file, expected), "a lower record was written");
    Check(G.Record == expected, "the game did not take up the higher stored record");
  }
  Check(RecordKeepable(), "a regular file in a writable folder was found unkeepable");
  return 0;
}
