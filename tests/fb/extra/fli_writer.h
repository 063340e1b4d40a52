// Writes FLI animation files for tests, benchmarks and fuzz seeds: every chunk type the player
// reads, real byte-run and line-delta encoders, and raw chunks with any size or count so that
// malformed files can be made on purpose.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "fb/frame.h"

namespace fliw {

constexpr int kWidth = kFbWidth;
constexpr int kHeight = kFbHeight;
constexpr int kFrameBytes = kFbFrameBytes;
using Bytes = std::vector<uint8_t>;

enum : uint16_t { kColour64 = 11, kLineDelta = 12, kBlack = 13, kByteRun = 15, kCopy = 16 };

struct Chunk {
  uint16_t type = 0;
  Bytes data;
  std::optional<uint32_t> size;  // the size field as written; default data + 6 + extra
  Bytes extra = {};              // bytes after the data that the size counts: a pad byte, leftovers
};

constexpr uint16_t kFrameType = 0xF1FA;
constexpr uint16_t kPrefixType = 0xF100;

struct Frame {
  std::vector<Chunk> chunks;
  std::optional<uint16_t> chunkCount;  // default chunks.size()
  uint16_t type = kFrameType;          // kPrefixType: a prefix frame, which holds no picture
  Bytes trailing = {};                 // bytes after the chunks that the frame size counts
};

struct Animation {
  std::vector<Frame> frames;
  std::optional<uint16_t> frameCount;  // default: the frames of kFrameType
  uint16_t speed = 5;
  uint16_t magic = 0xAF11;
};

inline void Put16(Bytes& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

inline void Put32(Bytes& out, uint32_t v) {
  Put16(out, static_cast<uint16_t>(v));
  Put16(out, static_cast<uint16_t>(v >> 16));
}

inline void Append(Bytes& out, const Bytes& more) { out.insert(out.end(), more.begin(), more.end()); }

// The whole file: the 128-byte header, then each frame's 16-byte header and its chunks.
inline Bytes Write(const Animation& a) {
  Bytes frames;
  for (const Frame& f : a.frames) {
    Bytes body;
    for (const Chunk& c : f.chunks) {
      Put32(body, c.size.value_or(static_cast<uint32_t>(c.data.size() + 6 + c.extra.size())));
      Put16(body, c.type);
      Append(body, c.data);
      Append(body, c.extra);
    }
    Append(body, f.trailing);
    Put32(frames, static_cast<uint32_t>(body.size() + 16));
    Put16(frames, f.type);
    Put16(frames, f.chunkCount.value_or(static_cast<uint16_t>(f.chunks.size())));
    frames.insert(frames.end(), 8, 0);
    Append(frames, body);
  }
  Bytes out;
  Put32(out, static_cast<uint32_t>(128 + frames.size()));
  Put16(out, a.magic);
  const auto pictures =
      std::count_if(a.frames.begin(), a.frames.end(), [](const Frame& f) { return f.type == kFrameType; });
  Put16(out, a.frameCount.value_or(static_cast<uint16_t>(pictures)));
  Put16(out, kWidth);
  Put16(out, kHeight);
  Put16(out, 8);  // bits per pixel
  Put16(out, 0);  // flags
  Put16(out, a.speed);
  out.resize(128, 0);
  Append(out, frames);
  return out;
}

inline void Save(const std::string& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline Chunk Raw(uint16_t type, Bytes data, std::optional<uint32_t> size = std::nullopt) {
  return Chunk{type, std::move(data), size};
}

struct ColourPacket {
  uint8_t skip = 0;
  Bytes rgb;  // 3 bytes an entry; 256 entries are written with a count byte of 0
};

inline Chunk Colours(const std::vector<ColourPacket>& packets) {
  Bytes d;
  Put16(d, static_cast<uint16_t>(packets.size()));
  for (const ColourPacket& p : packets) {
    d.push_back(p.skip);
    d.push_back(static_cast<uint8_t>(p.rgb.size() / 3));  // 256 wraps to 0
    Append(d, p.rgb);
  }
  return Raw(kColour64, d);
}

inline Chunk Black() { return Raw(kBlack, {}); }

// The chunk with `bytes` more after its data, counted in its size: one pad byte that makes an
// odd length even, as real files store it, or bytes its packets leave unused.
inline Chunk WithExtra(Chunk c, Bytes bytes) {
  c.extra = std::move(bytes);
  return c;
}

inline Chunk Copy(const uint8_t* frame) { return Raw(kCopy, Bytes(frame, frame + kFrameBytes)); }

// One line of a line-delta chunk as its packets: skip, then either `literal` bytes (copied) or
// `runLength` copies of `runValue`.
struct LinePacket {
  uint8_t skip = 0;
  Bytes literal;
  int runLength = 0;  // 1..128; used when literal is empty
  uint8_t runValue = 0;
};

inline Chunk LineDeltaLines(uint16_t firstLine, const std::vector<std::vector<LinePacket>>& lines,
                            std::optional<uint16_t> lineCount = std::nullopt) {
  Bytes d;
  Put16(d, firstLine);
  Put16(d, lineCount.value_or(static_cast<uint16_t>(lines.size())));
  for (const auto& line : lines) {
    d.push_back(static_cast<uint8_t>(line.size()));
    for (const LinePacket& p : line) {
      d.push_back(p.skip);
      if (!p.literal.empty() || p.runLength == 0) {
        d.push_back(static_cast<uint8_t>(p.literal.size()));
        Append(d, p.literal);
      } else {
        d.push_back(static_cast<uint8_t>(-p.runLength));
        d.push_back(p.runValue);
      }
    }
  }
  return Raw(kLineDelta, d);
}

// Byte-run encoding of a whole frame: runs of 3 or more equal pixels as repeat packets, the
// rest as literal packets.
inline Chunk ByteRun(const uint8_t* frame) {
  Bytes d;
  for (int y = 0; y < kHeight; ++y) {
    const uint8_t* row = frame + y * kWidth;
    const size_t countAt = d.size();
    d.push_back(0);
    int packets = 0, x = 0;
    while (x < kWidth) {
      int run = 1;
      while (x + run < kWidth && run < 127 && row[x + run] == row[x]) ++run;
      if (run >= 3) {
        d.push_back(static_cast<uint8_t>(run));
        d.push_back(row[x]);
        x += run;
      } else {
        int n = 0;
        while (x + n < kWidth && n < 128) {
          if (x + n + 2 < kWidth && row[x + n] == row[x + n + 1] && row[x + n] == row[x + n + 2]) break;
          ++n;
        }
        d.push_back(static_cast<uint8_t>(-n));
        d.insert(d.end(), row + x, row + x + n);
        x += n;
      }
      ++packets;
    }
    d[countAt] = static_cast<uint8_t>(std::min(packets, 255));
  }
  return Raw(kByteRun, d);
}

// Line-delta encoding of the change from `before` to `after`: the rows from the first to the
// last one that differ, each as skips over equal pixels and packets for the changed spans.
inline Chunk LineDelta(const uint8_t* before, const uint8_t* after) {
  int first = 0, last = kHeight - 1;
  auto same = [&](int y) { return std::memcmp(before + y * kWidth, after + y * kWidth, kWidth) == 0; };
  while (first < kHeight && same(first)) ++first;
  if (first == kHeight) return LineDeltaLines(0, {});
  while (same(last)) --last;
  std::vector<std::vector<LinePacket>> lines;
  for (int y = first; y <= last; ++y) {
    const uint8_t* b = before + y * kWidth;
    const uint8_t* a = after + y * kWidth;
    std::vector<LinePacket> line;
    int x = 0;
    while (true) {
      int skip = 0;
      while (x < kWidth && a[x] == b[x]) ++x, ++skip;
      if (x == kWidth) break;
      while (skip > 255) {  // a gap wider than one skip byte: an empty literal packet
        line.push_back(LinePacket{255, {}, 0, 0});
        skip -= 255;
      }
      int end = x;
      while (end < kWidth && end - x < 127 && a[end] != b[end]) ++end;
      int run = 1;
      while (x + run < kWidth && run < 128 && a[x + run] == a[x]) ++run;
      LinePacket p;
      p.skip = static_cast<uint8_t>(skip);
      if (run >= 3) {
        p.runLength = run;
        p.runValue = a[x];
        x += run;
      } else {
        p.literal.assign(a + x, a + end);
        x = end;
      }
      line.push_back(p);
    }
    lines.push_back(line);
  }
  return LineDeltaLines(static_cast<uint16_t>(first), lines);
}

// A grey-and-hue colour table of 64-level values.
inline Chunk RampColours() {
  ColourPacket all;
  for (int i = 0; i < 256; ++i) {
    all.rgb.push_back(static_cast<uint8_t>(i / 4));
    all.rgb.push_back(static_cast<uint8_t>((i * 7) % 64));
    all.rgb.push_back(static_cast<uint8_t>(63 - i / 4));
  }
  return Colours({all});
}

// Frame `t` of a moving picture: diagonal bands with a square sliding across, so that byte-run
// frames have runs and literals and line-delta frames change some rows only.
inline Bytes TestPicture(int t) {
  Bytes f(kFrameBytes);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) f[y * kWidth + x] = static_cast<uint8_t>(((x + y) / 8) % 16 + 16);
  const int sx = (t * 7) % (kWidth - 40), sy = 40 + (t * 3) % 100;
  for (int y = sy; y < sy + 40; ++y)
    for (int x = sx; x < sx + 40; ++x) f[y * kWidth + x] = static_cast<uint8_t>(100 + ((x ^ y) & 7));
  return f;
}

// An animation of `frames` frames: a colour table and a byte-run first frame, then line deltas.
inline Animation MovingPicture(int frames, uint16_t speed = 2) {
  Animation a;
  a.speed = speed;
  Bytes previous = TestPicture(0);
  a.frames.push_back(Frame{{RampColours(), ByteRun(previous.data())}, {}});
  for (int t = 1; t < frames; ++t) {
    Bytes next = TestPicture(t);
    a.frames.push_back(Frame{{LineDelta(previous.data(), next.data())}, {}});
    previous = next;
  }
  return a;
}

}  // namespace fliw
