// The frame-buffer library: one 64 KB back buffer in emulated DOS memory, drawing primitives,
// image blocks, PCX pictures, palette fades, FLI animations, 8 x 8 text, extended memory, typed
// keys and waiting, the keyboard scan-code table and the mouse. This header is the library's
// whole boundary: another project includes it as <giftrelay-fb/fb.h> and links
// `GiftRelayFb::framebuffer` (or uses pkg-config giftrelay-fb).
//
// A program starts a machine (FbStartMachine, fb/machine.h), then FbOpen, FbSetMode(kFbModeGraphics),
// draws into the back buffer and shows it with FbFlip; at the end FbSetMode(kFbModeText),
// FbClose, FbStopMachine.
//
// One state per process: the library keeps a single state (its back buffer, status, keyboard
// and mouse, open files) in the process, over the one machine the program runs on, as the DOS
// library it stands for did. It is not for two users at once, nor for several threads; a second
// run in the same process starts afresh with FbStartMachine or FbResetProgram.
//
// Units: coordinates are pixels of the kFbWidth x kFbHeight (320 x 200) frame, x 0 at the left,
// y 0 at the top; colours are palette indices (the low byte counts); a palette is
// kFbPaletteBytes (768) six-bit values (0..63), red, green, blue per index. Memory is a segment
// and an offset in the emulated address space; offsets wrap inside their segment's 65,536-byte
// window, so no argument reaches outside the emulated 1 MB. An image block is a width word, a
// height word, then height rows of width bytes.
//
// Bad input: every operation does nothing (and returns 0) while the library holds no back
// buffer. Drawing operations clip to the frame unless their line says they wrap; file
// operations on a missing or unreadable file leave their destination untouched.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "fb/frame.h"
#include "fb/input/keyboard.h"
#include "fb/input/mouse.h"
#include "fb/machine.h"
#include "fb/memory.h"
#include "fb/program.h"
#include "fb/version.h"

using Segment = uint16_t;

// Start-up, memory blocks and the frame flip.

// FbStatus bits.
constexpr uint16_t kFbStatusXms = 1;       // XmsDetect found extended memory
constexpr uint16_t kFbStatusKeyboard = 2;  // KbInstall hooked the scan-code handler
constexpr uint16_t kFbStatusMouse = 4;     // MouseReset found a mouse
constexpr uint16_t kFbStatusReady = 8;     // the library holds its back buffer
constexpr uint16_t kFbStatusFont = 16;     // the last FbLoadFont read a whole font (1,792 bytes)
// FbSetMode's modes.
constexpr int16_t kFbModeText = 3;       // 80 x 25 text: the display as a program leaves it
constexpr int16_t kFbModeGraphics = 19;  // 320 x 200, 256 colours (13h)

// Leaves `keepBytes` of the host heap free, takes the back buffer from the rest and returns
// FbStatus(): 0 when there was no memory for the back buffer (then nothing else works).
int16_t FbOpen(const int32_t& keepBytes);
// FbShutdown, then gives the memory back to the host. Blocks from FbAllocBlock are the caller's
// to free first.
void FbClose();
// The inner pair under FbOpen/FbClose: (re)allocates the 65,536-byte back buffer (its segment,
// or 0), and releases it and the device flags, putting the keyboard vector back.
Segment FbAllocBuffer();
void FbShutdown();
// The kFbStatus* bits now set; 0 before FbOpen.
uint16_t FbStatus();
// The back buffer's segment (0 when there is none): pixel (x, y) is at offset y * 320 + x.
Segment FbBufferSegment();
// Switches the display: kFbModeGraphics or kFbModeText (the value goes to the video service
// as is; a high byte other than 0 is another video function and sets no mode).
void FbSetMode(int16_t mode);
// Fills the 64,000 frame bytes of the back buffer with 0 / with the low byte of `colour`.
void FbClear();
void FbClearColor(int16_t colour);
// Copies the back buffer's frame to the display. It does not wait: FbWaitRetrace first for a
// picture without tearing.
void FbFlip();
// A block of at least `bytes` bytes (bytes / 16 + 1 paragraphs; 65,535 gets a whole 64 KB
// window), used from offset 0; 0 when memory is short. FbFreeBlock gives it back.
Segment FbAllocBlock(uint16_t bytes);
void FbFreeBlock(Segment segment);

// Drawing primitives.
struct FbPoint {
  int16_t x = 0, y = 0;
};
// A pixel outside the frame is not drawn; FbGetPixel clamps its point into the frame.
void FbPutPixel(int16_t x, int16_t y, int16_t colour);
int16_t FbGetPixel(int16_t x, int16_t y);
// Lines between two points, both ends included, clamped (H/V) or clipped (FbLine) to the frame.
void FbHLine(int16_t x1, int16_t y, int16_t x2, int16_t colour);
void FbVLine(int16_t x, int16_t y1, int16_t y2, int16_t colour);
void FbLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t colour);
// Boxes by their top-left corner and size: the outline covers x .. x + width - 1 (a width of 0
// reaches back to x - 1); edges beyond the frame are clamped on to it. A fill height below 1
// is not meaningful.
void FbBox(int16_t x, int16_t y, int16_t width, int16_t height, int16_t colour);
void FbFillBox(int16_t x, int16_t y, int16_t width, int16_t height, int16_t colour);
// Boxes with a raised edge: a dark outer ring, an edge colour and a light inner ring (corners
// left alone); the fill variant also fills the face. Heights of at least 4.
void FbBevelBox(int16_t x, int16_t y, int16_t width, int16_t height, int16_t outerLow, int16_t edge,
                int16_t innerHigh);
void FbBevelFillBox(int16_t x, int16_t y, int16_t width, int16_t height, int16_t outerLow, int16_t edge,
                    int16_t innerHigh, int16_t face);
// A circle outline about (cx, cy), clipped; radius 0 is one pixel, a radius below 0 is not meaningful.
void FbCircle(int16_t cx, int16_t cy, int16_t radius, int16_t colour);
// A filled triangle; keep the points' y inside the frame (a negative y draws a tall smear).
void FbFillTriangle(const FbPoint& p1, const FbPoint& p2, const FbPoint& p3, int16_t colour);

// Image blocks: width and height words, then the rows, at segment:offset.
// Copies a rectangle of the back buffer into a block: the corner is clamped into the frame, the
// width and height shortened so that x + width and y + height stay within 319 and 199, and
// those are stored; then height + 1 rows of width bytes follow, so the block needs
// 4 + width * (height + 1) bytes. Sizes below 0 are not meaningful.
void FbGetImage(int16_t x, int16_t y, int16_t width, int16_t height, Segment segment, uint16_t offset);
// Draws a block with its top-left corner at (x, y). Not clipped: rows wrap like the offsets
// (past the right edge into the next row, below the frame into the buffer's unseen tail).
// The Transparent forms skip pixels of colour `key`.
void FbPutImage(int16_t x, int16_t y, Segment segment, uint16_t offset);
void FbPutImageTransparent(int16_t x, int16_t y, Segment segment, uint16_t offset, int16_t key);
// Draws a block stretched to width x height pixels (nearest neighbour); not clipped, it wraps
// like FbPutImage.
void FbScaleImage(int16_t x, int16_t y, int16_t width, int16_t height, Segment segment, uint16_t offset);
void FbScaleImageTransparent(int16_t x, int16_t y, int16_t width, int16_t height, Segment segment,
                             uint16_t offset, int16_t key);
// Draws a block turned by `angle` radians about its centre, placed at (cx, cy), clipped pixel
// by pixel.
void FbRotateImage(int16_t cx, int16_t cy, float angle, Segment segment, uint16_t offset);
void FbRotateImageTransparent(int16_t cx, int16_t cy, float angle, Segment segment, uint16_t offset,
                              int16_t key);
// Mirrors the whole frame left to right; softens it (rows 0 and 199 are kept).
void FbFlipHorizontal();
void FbBlur();

// PCX pictures (8 bits a pixel, one plane, 256 colours). Names are at most 256 characters. Each
// operation reads the file whole (at most kFbMostPcxFileBytes; a larger file is treated as one
// that cannot be read) and takes what FbReadPcx makes of its bytes.
// The bytes FbAllocBlock needs for the picture as an image block: (width * height + 4), modulo
// 65,536; 0 for a file that cannot be read or whose header the loader refuses.
uint16_t FbPcxSize(const std::string& name);
// Decodes the picture into an image block at segment:offset. A full-screen picture goes straight
// into the back buffer at offset 0xFFFC, so that its pixels start at offset 0.
void FbLoadPcx(const std::string& name, Segment segment, uint16_t offset);
// Reads the picture's 256 colours into a palette (kFbPaletteBytes) at segment:offset, scaled to
// 0..63.
void FbLoadPcxPalette(const std::string& name, Segment segment, uint16_t offset);

// A PCX file read from memory: what the loader makes of its bytes, its palette, and whether a
// program should show it. The file operations above are this reading of the file's bytes, so
// a program that has the bytes already (or wants to know why a picture is refused) asks here.
// Why a reading refuses a file, in the order the reasons are found. The first five are the
// loader's own header check: FbPcxSize, FbLoadPcx and FbLoadPcxPalette's picture take the file
// past them. The others describe a picture the loader would still decode, but not as drawn.
enum class PcxRefusal : uint8_t {
  None,
  NotPcx,         // no 0Ah first byte
  Version,        // not version 5
  Encoding,       // not run-length encoded
  BitsPerPixel,   // not 8 bits a pixel
  NoLimits,       // the file ends inside Xmax and Ymax
  ShortHeader,    // shorter than the 128-byte header
  NoPixels,       // width or height 0 (Xmax or Ymax is 65535)
  TooManyPixels,  // more than 65,535 pixels, which the loader's 16-bit count wraps
  Planes,         // more than one plane (a 24-bit picture has three): it would come out as stripes
  BytesPerLine,   // lines longer or shorter than the width: it would come out sheared
  DataEnds,       // the encoded data ends before the last pixel
};
// The header's fields as the file holds them (0 where a short file ends first).
struct PcxHeader {
  uint8_t manufacturer = 0, version = 0, encoding = 0, bitsPerPixel = 0;
  uint16_t xmin = 0, ymin = 0, xmax = 0, ymax = 0;  // Xmin and Ymin are not used
  uint8_t planes = 0;
  uint16_t bytesPerLine = 0;
};
struct PcxReading {
  PcxRefusal refusal = PcxRefusal::NotPcx;
  bool loaderAccepts = false;      // the header check passes: the loader sizes and decodes it
  uint8_t expected = 0;            // at a refusal NotPcx..BitsPerPixel: the byte the loader takes
  bool byteFound = false;          // ... and whether the file has a byte there
  uint8_t found = 0;               // ... and which
  uint16_t width = 0, height = 0;  // Xmax + 1 and Ymax + 1, in 16 bits as the loader has them
  uint32_t pixelCount = 0;         // width x height, not wrapped
  // The pixels the loader decodes, row after row: its 16-bit count of them, or fewer when the
  // data ends first (the loader leaves the rest of its block as it was). Empty unless it accepts.
  std::vector<uint8_t> pixels;
  PcxHeader header;
  bool wholeHeader = false;      // the file holds all 128 bytes of the header
  int64_t paletteMarkerAt = -1;  // where the palette marker would be; -1: shorter than 769 bytes
  uint8_t paletteMarker = 0;     // the byte found there
  bool hasPalette = false;       // the marker 0Ch is there, whatever the header says
  std::vector<uint8_t> palette;  // with the marker: the 768 bytes after it, 0..255 as stored
};
// Reads `size` bytes at `bytes`. Only those bytes are read; the work is bounded by `size` and the
// loader's 65,535 pixels.
PcxReading FbReadPcx(const uint8_t* bytes, size_t size);
// The largest file the file operations read: a picture of 65,535 pixels takes at most about
// 130 KB, so a bigger file is no picture of theirs (they treat it as one they cannot open).
constexpr uint32_t kFbMostPcxFileBytes = 16u << 20;

// What the loader and the palette reader make of a file, for tools that explain a picture: the
// file's bytes through FbReadPcx, in the words of the loader's checks. It only reads the file
// (by the name as given), so it needs no open library and changes no state.
struct PcxExamination {
  bool opened = false;  // false: the file could not be opened
  int64_t fileSize = 0;
  std::vector<uint8_t> header;     // the file's first bytes, up to the 128 of the header
  int headerMismatch = -1;         // the first of the four identifying bytes (0..3) that is not
                                   // what the loader takes, 4 when the file ends inside Xmax and
                                   // Ymax, -1 when the header check passes
  uint8_t expected = 0;            // at a mismatch of 0..3: the byte the loader takes there
  uint16_t width = 0, height = 0;  // Xmax + 1 and Ymax + 1, in 16 bits as the loader has them
  uint32_t pixels = 0;             // width x height, not wrapped
  uint32_t decodedPixels = 0;      // of the loader's 16-bit count, how many the encoded data gives
  int64_t paletteMarkerAt = -1;    // where the palette marker would be; -1: the file is too short
  uint8_t paletteMarker = 0;       // the byte found there
  bool hasPalette = false;
  uint8_t planes = 0;  // the header's plane count and bytes per line (a whole header only)
  uint16_t bytesPerLine = 0;
  bool layoutDiffers = false;  // the header passes and is whole, but describes more than one plane
                               // or lines other than `width` bytes: the loader decodes it into a
                               // picture other than the one described (stripes, or sheared)
};
PcxExamination FbExaminePcx(const std::string& name);

// Palette, retrace and fades. A palette is kFbPaletteBytes bytes at segment:offset: for each of
// the 256 colour indices in turn, red, green and blue as six-bit values (0..63).
constexpr uint16_t kFbPaletteBytes = platform::kPaletteBytes;
// Waits for the start of the next vertical retrace (70.086 a second), sleeping, not spinning.
void FbWaitRetrace();
// Sets the display's colours from a palette.
void FbSetPalette(Segment segment, uint16_t offset);
// Fades the display's colours to black / from what they are to a palette, in 64 steps of
// `delay` retraces each (0 counts as 1).
void FbFadeOut(int16_t delay);
void FbFadeIn(int16_t delay, Segment segment, uint16_t offset);
// One step of a fade out: every colour value one lower, without waiting.
void FbFadeStep();
// Sets a grey ramp over the 256 indices / every colour to black.
void FbGreyPalette();
void FbBlackPalette();

// Typed keys and waiting.
// The next typed key, taken from the queue: "" when none is waiting, one character, or "\0"
// and the scan code for keys without a character (arrows, function keys).
std::string FbReadKey();
// Waits `seconds` seconds or until a key is typed, whichever comes first; 0 waits for a key.
// The key stays queued for FbReadKey.
void FbSleep(int32_t seconds);

// Extended memory, text and frame transforms.
// The largest conventional-memory block FbAllocBlock could still hand out, in paragraphs.
uint16_t FbLargestFreeBlock();
// Extended memory: XmsDetect first (the driver's version, 0 when there is none; sets
// kFbStatusXms). XmsAlloc gives a handle to `kb` KB (0 when refused); the others return 1 on
// success and 0 on failure. Store/Load copy `length` bytes (made even) between segment:offset
// and `blockOffset` in the handle's block.
uint16_t XmsDetect();
uint16_t XmsAlloc(uint16_t kb);
uint16_t XmsFree(uint16_t handle);
uint16_t XmsResize(uint16_t handle, uint16_t kb);
uint16_t XmsStore(uint16_t handle, Segment segment, uint16_t offset, uint32_t blockOffset, uint32_t length);
uint16_t XmsLoad(uint16_t handle, Segment segment, uint16_t offset, uint32_t blockOffset, uint32_t length);
// Free extended memory in KB: all of it / the largest block.
uint16_t XmsTotalFree();
uint16_t XmsLargestFree();
// Text needs a font: a block of 1,792 bytes from FbAllocBlock (224 glyphs of 8 bytes, for the
// characters 32..255), filled by FbLoadFont from a font file. A missing file leaves the block
// as it was; a short one fills only its first bytes. Either way FbStatus() then lacks
// kFbStatusFont, which a whole font sets: the way to tell that text will not be drawn.
constexpr uint16_t kFbFontBytes = 1792;
void FbLoadFont(const std::string& name, Segment segment, uint16_t offset);
// Writes `text` with its first cell's top-left pixel at (x, y), 8 pixels a character; set glyph
// bits are drawn in `colour`, clear ones left alone. Not clipped: it wraps like the offsets.
// Characters below 32 are not meaningful.
void FbDrawText(int16_t x, int16_t y, int16_t colour, const std::string& text, Segment fontSegment,
                uint16_t fontOffset);
// Turns the old code page's letters ä ö å Ä Ö Å into Latin-1, in place; returns `text`.
std::string& FbToLatin1(std::string& text);
// Turns the frame upside down; moves it up / down one row (up then down restores it).
void FbFlipVertical();
void FbScrollUp();
void FbScrollDown();
// Every frame pixel's index minus / plus n's low byte, stopping at 0 / 255.
void FbSubtractIndex(int16_t n);
void FbAddIndex(int16_t n);
// Mirrors an image block left to right in place.
void FbMirrorImage(Segment segment, uint16_t offset);
// high * 65536 + low.
int32_t FbMakeLong(uint16_t high, uint16_t low);
// Stops in a debugger when one is attached; returns b and changes nothing.
uint16_t FbDebugBreak(uint16_t a, uint16_t b);

// FLI animations (320 x 200, byte-run and line-delta frames, colour packets). FbFliOpen opens
// the file into `player` and takes a 64 KB work block: its segment, or 0 when the file cannot be
// opened or memory is short. FbFliNextFrame decodes the next frame into the back buffer and its
// colours into the display and returns 1; after the last frame one call returns 0, and the call
// after that starts again at the first frame. FbFliDelay waits the file's speed in retraces.
// FbFliClose closes the file and frees the block; closing twice does nothing.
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
  BadData,       // the last chunk listed holds data its decoder cannot follow (a count or a size
                 // that runs past the data, a row or colour past the last): the pass ends
};
struct FliFrameFacts {
  uint32_t offset = 0, size = 0;
  uint16_t type = 0, chunkCount = 0;
  std::vector<FliChunkFacts> chunks;
  FliFrameVerdict verdict = FliFrameVerdict::Malformed;
};
struct FliExamination {
  bool opened = false;  // false: the file could not be opened
  int64_t fileSize = 0;
  uint32_t headerBytes = 0;  // of the 128-byte header, how many the file holds
  uint32_t sizeField = 0;
  uint16_t magic = 0, frameCount = 0, width = 0, height = 0, speed = 0;
  std::vector<FliFrameFacts> frames;
  // The frames of a pass FbFliNextFrame decodes before it returns 0: frameCount when the whole
  // pass plays. Found by the player's own decoders, run on copies of their own.
  uint32_t framesPlayed = 0;
};
FliExamination FbFliExamine(const std::string& name);
