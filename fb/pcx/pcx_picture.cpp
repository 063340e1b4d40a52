// PCX pictures: the header check, the size a picture needs as an ImageBlock, and the
// run-length decode of its pixels into one.
#include "fb/core/named_file.h"
#include "fb/fb.h"
#include "fb/fb_internal.h"
#include "fb/pcx/pcx_rules.h"
#include "platform/dos/dos_files.h"
#include "platform/dos/dos_memory.h"

namespace {

constexpr size_t kPictureNameChars = 256;

// Opens the picture and reads its header. On success the file stays open and PictureXMax /
// PictureYMax hold the header's limits; on failure the file is closed again.
bool OpenPicture(const std::string& name) {
  if (!FbOpenNamedFile(name, kPictureNameChars)) return false;
  const pcx::HeaderCheck check = pcx::CheckHeader(gFb.FileHandle, FbReadFileByte);
  if (check.mismatch >= 0) {
    FbCloseFile();
    return false;
  }
  gFb.PictureXMax = check.xmax;
  gFb.PictureYMax = check.ymax;
  return true;
}

}  // namespace

uint16_t FbPcxSize(const std::string& name) {
  // No picture to size (not open, not a picture): 0, which asks FbAllocBlock for the
  // smallest block, and FbLoadPcx then writes nothing into it.
  if (!FbReady() || !OpenPicture(name)) return 0;
  FbCloseFile();
  const uint16_t width = static_cast<uint16_t>(gFb.PictureXMax + 1);
  const uint16_t height = static_cast<uint16_t>(gFb.PictureYMax + 1);
  return static_cast<uint16_t>(uint32_t{width} * height + 4);
}

void FbLoadPcx(const std::string& name, Segment segment, uint16_t offset) {
  if (!FbReady() || !OpenPicture(name)) return;
  const uint16_t width = static_cast<uint16_t>(gFb.PictureXMax + 1);
  const uint16_t height = static_cast<uint16_t>(gFb.PictureYMax + 1);
  dosmem::PokeWord(segment, offset, width);
  dosmem::PokeWord(segment, static_cast<uint16_t>(offset + 2), height);
  // 16 bits on purpose: a picture of more than 65,535 pixels cannot be held, and its count wraps.
  const uint16_t count = static_cast<uint16_t>(uint32_t{width} * height);

  const bool atData =
      dosfile::Seek(gFb.FileHandle, pcx::kDataOffset, dosfile::Whence::Start) == pcx::kDataOffset;
  const Segment input = FbAllocBlock(pcx::kInputBytes);
  if (input == 0) {
    FbCloseFile();
    return;
  }
  pcx::RunDecoder decoder(dosmem::Window(segment), static_cast<uint16_t>(offset + 4), count);
  if (atData) {
    pcx::DecodeData(decoder, dosmem::Window(input),
                    [&] { return dosfile::ReadToMemory(gFb.FileHandle, input, 0, pcx::kInputBytes); });
  }
  // The pixels went straight into the block's window, which may be the back buffer's.
  dosmem::NoteWrite(segment, static_cast<uint16_t>(offset + 4), count == 0 ? 0x10000u : count);
  FbCloseFile();
  FbFreeBlock(input);
}
