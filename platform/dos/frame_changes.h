// Which parts of a 320 x 200 frame of one byte a pixel have changed, in pieces of 16 bytes of a
// row: the frame flip copies only these to display memory, and a presenter can use the same
// record to show only what changed.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/dos/frame_size.h"

namespace platform {

struct FrameChanges {
  static constexpr int kRows = kHeight;
  static constexpr uint32_t kRowBytes = kWidth;
  static constexpr uint32_t kPieceBytes = 16;
  static constexpr int kPiecesPerRow = kRowBytes / kPieceBytes;
  static constexpr uint32_t kWholeRow = (uint32_t{1} << kPiecesPerRow) - 1;
  static constexpr uint32_t kFrameBytes = kRowBytes * kRows;

  // Bit p of rows[y] stands for bytes 16p .. 16p + 15 of row y. Only rows first .. last can
  // have bits set; first > last when nothing changed.
  uint32_t rows[kRows] = {};
  int first = kRows, last = -1;
  // Set by MarkAll (the rows say so too), so that a whole frame needs no look at its rows.
  bool whole = false;

  bool Any() const { return first <= last; }
  void Clear() {
    if (whole) {
      std::memset(rows, 0, sizeof rows);
    } else {
      // Rows already emptied are passed over quickly.
      for (int r = first; r <= last; ++r) rows[r] = 0;
    }
    first = kRows;
    last = -1;
    whole = false;
  }
  void MarkAll() {
    if (whole) return;
    std::fill(rows, rows + kRows, kWholeRow);
    first = 0;
    last = kRows - 1;
    whole = true;
  }
  // The pieces of a row that bytes a .. b (inclusive, both below 320) touch.
  static uint32_t Pieces(uint32_t a, uint32_t b) {
    return (uint32_t{2} << (b / kPieceBytes)) - (uint32_t{1} << (a / kPieceBytes));
  }
  void MarkRow(int y, uint32_t pieces) {
    rows[y] |= pieces;
    first = std::min(first, y);
    last = std::max(last, y);
  }
  // Bytes [offset, offset + count) of the frame; bytes from 64,000 on are not the frame's.
  void MarkBytes(uint32_t offset, uint32_t count) {
    if (offset >= kFrameBytes || count == 0) return;
    const uint32_t end = count > kFrameBytes - offset ? kFrameBytes : offset + count;
    const int y = static_cast<int>(offset / kRowBytes);
    const int yLast = static_cast<int>((end - 1) / kRowBytes);
    const uint32_t col = offset - static_cast<uint32_t>(y) * kRowBytes;
    const uint32_t colLast = end - 1 - static_cast<uint32_t>(yLast) * kRowBytes;
    if (y == yLast) {
      MarkRow(y, Pieces(col, colLast));
      return;
    }
    rows[y] |= Pieces(col, kRowBytes - 1);
    for (int r = y + 1; r < yLast; ++r) rows[r] = kWholeRow;
    rows[yLast] |= Pieces(0, colLast);
    first = std::min(first, y);
    last = std::max(last, yLast);
  }
  // `height` rows of `width` bytes each, the first at `offset`, each 320 bytes after the one
  // before, none going past offset 65,535 (the caller wraps those itself).
  void MarkBlock(uint32_t offset, uint32_t width, uint32_t height) {
    if (width == 0 || height == 0 || offset >= kFrameBytes) return;
    const uint32_t col = offset % kRowBytes;
    if (col + width > kRowBytes) {
      for (uint32_t r = 0; r < height; ++r) MarkBytes(offset + r * kRowBytes, width);
      return;
    }
    const int y = static_cast<int>(offset / kRowBytes);
    const int yLast = static_cast<int>(std::min<uint32_t>(static_cast<uint32_t>(y) + height - 1, kRows - 1));
    const uint32_t pieces = Pieces(col, col + width - 1);
    for (int r = y; r <= yLast; ++r) rows[r] |= pieces;
    first = std::min(first, y);
    last = std::max(last, yLast);
  }
  void Add(const FrameChanges& other) {
    if (whole) return;
    if (other.whole) {
      MarkAll();
      return;
    }
    for (int r = other.first; r <= other.last; ++r) rows[r] |= other.rows[r];
    if (other.Any()) {
      first = std::min(first, other.first);
      last = std::max(last, other.last);
    }
  }
};

}  // namespace platform
