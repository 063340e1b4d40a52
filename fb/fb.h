// The frame-buffer library: one 64 KB back buffer in emulated DOS memory, drawing primitives,
// image blocks, PCX pictures, palette fades, FLI animations, 8 x 8 text, extended memory, and
// the keyboard scan-code table and mouse. Include this one header and link the `framebuffer`
// target. Choose a machine first (fb/machine.h), then call FbOpen.
//
// Arguments are 16-bit integers, file names strings, and memory a segment and an offset in the
// emulated address space; offsets wrap inside their segment's 65,536-byte window. Operations
// report nothing and do nothing while the library holds no back buffer.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "fb/fb_state.h"
#include "fb/frame.h"
#include "fb/machine.h"
#include "fb/memory.h"
#include "input/keyboard.h"
#include "input/mouse.h"

using Segment = uint16_t;

// Start-up, memory blocks and the frame flip.
int16_t FbOpen(const int32_t& keepBytes);
void FbClose();
Segment FbAllocBuffer();
void FbShutdown();
uint16_t FbStatus();
Segment FbBufferSegment();
void FbSetMode(int16_t mode);
void FbClear();
void FbClearColor(int16_t colour);
void FbFlip();
Segment FbAllocBlock(uint16_t bytes);
void FbFreeBlock(Segment segment);

// Drawing primitives.
struct FbPoint {
  int16_t x = 0, y = 0;
};
void FbPutPixel(int16_t x, int16_t y, int16_t colour);
int16_t FbGetPixel(int16_t x, int16_t y);
void FbHLine(int16_t x1, int16_t y, int16_t x2, int16_t colour);
void FbVLine(int16_t x, int16_t y1, int16_t y2, int16_t colour);
void FbLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t colour);
void FbBox(int16_t x, int16_t y, int16_t width, int16_t height, int16_t colour);
void FbFillBox(int16_t x, int16_t y, int16_t width, int16_t height, int16_t colour);
void FbBevelBox(int16_t x, int16_t y, int16_t width, int16_t height, int16_t outerLow, int16_t edge,
                int16_t innerHigh);
void FbBevelFillBox(int16_t x, int16_t y, int16_t width, int16_t height, int16_t outerLow, int16_t edge,
                    int16_t innerHigh, int16_t face);
void FbCircle(int16_t cx, int16_t cy, int16_t radius, int16_t colour);
void FbFillTriangle(const FbPoint& p1, const FbPoint& p2, const FbPoint& p3, int16_t colour);

// Image blocks: width and height words, then the rows.
void FbGetImage(int16_t x, int16_t y, int16_t width, int16_t height, Segment segment, uint16_t offset);
void FbPutImage(int16_t x, int16_t y, Segment segment, uint16_t offset);
void FbPutImageTransparent(int16_t x, int16_t y, Segment segment, uint16_t offset, int16_t key);
void FbScaleImage(int16_t x, int16_t y, int16_t width, int16_t height, Segment segment, uint16_t offset);
void FbScaleImageTransparent(int16_t x, int16_t y, int16_t width, int16_t height, Segment segment,
                             uint16_t offset, int16_t key);
void FbRotateImage(int16_t cx, int16_t cy, float angle, Segment segment, uint16_t offset);
void FbRotateImageTransparent(int16_t cx, int16_t cy, float angle, Segment segment, uint16_t offset,
                              int16_t key);
void FbFlipHorizontal();
void FbBlur();

// PCX pictures.
uint16_t FbPcxSize(const std::string& name);
void FbLoadPcx(const std::string& name, Segment segment, uint16_t offset);
void FbLoadPcxPalette(const std::string& name, Segment segment, uint16_t offset);

// What the loader and the palette reader make of a file, for tools that explain a picture,
// found by their own rules. It only reads the file (by the name as given), so it needs no
// open library and changes no state.
struct PcxExamination {
  bool opened = false;           // false: the file could not be opened
  int64_t fileSize = 0;
  std::vector<uint8_t> header;   // the file's first bytes, up to the 128 of the header
  int headerMismatch = -1;       // the first of the four identifying bytes (0..3) that is not
                                 // what the loader takes, 4 when the file ends inside Xmax and
                                 // Ymax, -1 when the header check passes
  uint8_t expected = 0;          // at a mismatch of 0..3: the byte the loader takes there
  uint16_t width = 0, height = 0;  // Xmax + 1 and Ymax + 1, in 16 bits as the loader has them
  uint32_t pixels = 0;           // width x height, not wrapped
  uint32_t decodedPixels = 0;    // of the loader's 16-bit count, how many the encoded data gives
  int64_t paletteMarkerAt = -1;  // where the palette marker would be; -1: the file is too short
  uint8_t paletteMarker = 0;     // the byte found there
  bool hasPalette = false;
};
PcxExamination FbExaminePcx(const std::string& name);

// Palette, retrace and fades. A palette is 768 six-bit values at segment:offset.
void FbWaitRetrace();
void FbSetPalette(Segment segment, uint16_t offset);
void FbFadeOut(int16_t delay);
void FbFadeIn(int16_t delay, Segment segment, uint16_t offset);
void FbFadeStep();
void FbGreyPalette();
void FbBlackPalette();

// Extended memory, text and frame transforms.
uint16_t FbLargestFreeBlock();
uint16_t XmsDetect();
uint16_t XmsAlloc(uint16_t kb);
uint16_t XmsFree(uint16_t handle);
uint16_t XmsResize(uint16_t handle, uint16_t kb);
uint16_t XmsStore(uint16_t handle, Segment segment, uint16_t offset, uint32_t blockOffset, uint32_t length);
uint16_t XmsLoad(uint16_t handle, Segment segment, uint16_t offset, uint32_t blockOffset, uint32_t length);
uint16_t XmsTotalFree();
uint16_t XmsLargestFree();
void FbLoadFont(const std::string& name, Segment segment, uint16_t offset);
void FbDrawText(int16_t x, int16_t y, int16_t colour, const std::string& text, Segment fontSegment,
                uint16_t fontOffset);
std::string& FbToLatin1(std::string& text);
void FbFlipVertical();
void FbScrollUp();
void FbScrollDown();
void FbSubtractIndex(int16_t n);
void FbAddIndex(int16_t n);
void FbMirrorImage(Segment segment, uint16_t offset);
int32_t FbMakeLong(uint16_t high, uint16_t low);
uint16_t FbDebugBreak(uint16_t a, uint16_t b);

// FLI animations.
struct FliPlayer {
  int16_t framesLeft = 0;
  uint16_t speed = 0;
  uint16_t fileHandle = 0;
  uint16_t buffer = 0;
};
uint16_t FbFliOpen(const std::string& name, FliPlayer& player);
int16_t FbFliNextFrame(FliPlayer& player);
void FbFliDelay(FliPlayer& player);
void FbFliClose(FliPlayer& player);

// What the player makes of an animation file, for tools that explain one: its header and the
// frames of one pass as the player walks them, by the player's own rules. It only reads the
// file (by the name as given), so it needs no open library and changes no state.
struct FliChunkFacts {
  uint32_t offset = 0, size = 0;
  uint16_t type = 0;
  bool handled = false;  // a chunk type the player decodes
};
enum class FliFrameVerdict {
  Played,        // a picture frame whose chunks the player decodes
  SteppedOver,   // a frame of another type (a prefix frame), skipped by its size
  UnknownChunk,  // the last chunk listed is of a type the player does not decode: the pass ends
  Malformed,     // a size that points backwards or past its frame or the file: the pass ends
};
struct FliFrameFacts {
  uint32_t offset = 0, size = 0;
  uint16_t type = 0, chunkCount = 0;
  std::vector<FliChunkFacts> chunks;
  FliFrameVerdict verdict = FliFrameVerdict::Malformed;
};
struct FliExamination {
  bool opened = false;       // false: the file could not be opened
  int64_t fileSize = 0;
  uint32_t headerBytes = 0;  // of the 128-byte header, how many the file holds
  uint32_t sizeField = 0;
  uint16_t magic = 0, frameCount = 0, width = 0, height = 0, speed = 0;
  std::vector<FliFrameFacts> frames;
};
FliExamination FbFliExamine(const std::string& name);
