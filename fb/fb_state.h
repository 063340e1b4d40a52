// The library's one state record, the decoders' scratch fields included. Not part of the
// library's public header: the library's own files and the tests include it. All zero when the
// program starts; ResetFbState returns it there so that tests start from a fresh program's state.
#pragma once
#include <cstdint>

#include "platform/dos/frame_size.h"

struct FbState {
  uint8_t Initialised = 0;
  uint16_t BufferSegment = 0;
  uint8_t MousePresent = 0;
  uint8_t KeyboardInstalled = 0;
  uint8_t XmsPresent = 0;
  uint8_t FontLoaded = 0;     // the last FbLoadFont read all 1,792 bytes
  char NameBuffer[257] = {};  // up to 256 characters and the terminating zero
  uint16_t FileHandle = 0;
  uint8_t FileByte = 0;
  uint16_t PictureXMax = 0;
  uint16_t PictureYMax = 0;
  uint8_t KeyTable[256] = {};
  uint32_t KbSavedVector = 0;  // far address: segment in the high word, offset in the low word
  uint32_t XmsEntry = 0;
  uint8_t XmsMoveRecord[16] = {};
  uint16_t AnimationFrames = 0;
  uint16_t AnimationSpeed = 0;
  uint16_t ChunkCount = 0;
  uint32_t ChunkSize = 0;
  uint16_t ChunkType = 0;
  uint8_t ColourBuffer[platform::kPaletteBytes] = {};
  uint16_t PacketCount = 0;
  uint8_t PacketSkip = 0;
  uint8_t PacketChange = 0;
  int16_t TriangleVertices[3][2] = {};
};

extern FbState gFb;

void ResetFbState();
