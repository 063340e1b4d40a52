// Explaining an FLI file: the library's examination of it, put in words.
#include "tools/fbtool/fli_file.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <iostream>

#include "fb/extra/fli_rules.h"
#include "platform/command_line/quoted_field.h"
#include "tools/fbtool/session.h"

namespace fbtool {
namespace {

// Turns an FliExamination, made beforehand by the caller, into printed lines and an exit status;
// nothing here opens or decodes the file. `info` asks LooksLikeAnimation first to choose between
// this report and the PCX one. ExplainAnimation then writes the header fields, a FrameLine for
// each frame record, and a closing verdict. The account goes to standard output and a refusal goes
// through Fail as well. No state is kept between calls.
std::string Hex16(uint16_t v) {
  char text[8];
  std::snprintf(text, sizeof text, "%04Xh", v);
  return text;
}

// Only the tail of `s` is lowered, so `end` must be given in lower case: "A.FLI" ends in ".fli".
// The cast to unsigned char matters because std::tolower is undefined for a negative char.
bool EndsWith(const std::string& s, const std::string& end) {
  if (s.size() < end.size()) return false;
  std::string tail = s.substr(s.size() - end.size());
  for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return tail == end;
}

// The count printed is chunkCount while the types come from `chunks`, so the line does not rely on
// the two agreeing. A played picture frame of 900 bytes might end ", 900 bytes, 2 chunks: 11 15 -
// played".
std::string FrameLine(const FliFrameFacts& f) {
  std::string line = "at " + Thousands(f.offset) + ", " + Hex16(f.type);
  if (f.type == fli::kPrefixFrame) line += " (prefix)";
  line += ", " + Thousands(f.size) + " bytes";
  if (f.type == fli::kPictureFrame) {
    line += ", " + std::to_string(f.chunkCount) + (f.chunkCount == 1 ? " chunk" : " chunks");
    if (!f.chunks.empty()) {
      line += ":";
      for (const FliChunkFacts& c : f.chunks) line += " " + std::to_string(c.type);
    }
  }
  switch (f.verdict) {
    case FliFrameVerdict::Played: return line + " - played";
    case FliFrameVerdict::SteppedOver: return line + " - stepped over by its size";
    case FliFrameVerdict::UnknownChunk: return line + " - not played";
    case FliFrameVerdict::Malformed: return line + " - malformed";
    case FliFrameVerdict::BadData: return line + " - not played: its data cannot be decoded";
  }
  // Reached only by a verdict with no case above; without a default, a compiler that warns about
  // unhandled enumerators can point out one added later.
  return line;
}

}  // namespace

// The name alone is enough, so a damaged file called x.fli gets the animation's account of its
// trouble and not a PCX one.
bool LooksLikeAnimation(const std::string& path, const FliExamination& e) {
  if (EndsWith(path, ".fli") || EndsWith(path, ".flc")) return true;
  // A file too short for the type word leaves it 0 or with a high byte of 0: neither of these.
  return e.magic == fli::kMagic || e.magic == fli::kLaterVariantMagic;
}

// The later variant gets the problem line too, although LooksLikeAnimation accepts it.
std::string AnimationTypeProblem(uint16_t magic) {
  return magic == fli::kMagic ? "" : "not an FLI animation (its type word is not AF11h)";
}

int ExplainAnimation(const std::string& path, const FliExamination& e) {
  // These two tests come before any output, so such a file gets only the line from Fail.
  if (!e.opened) return Fail(path, "cannot open it");
  if (e.headerBytes < fli::kHeaderBytes) return Fail(path, "too short for an FLI header (128 bytes)");
  std::string magic = Hex16(e.magic);
  if (e.magic == fli::kMagic) magic += " (FLI)";
  if (e.magic == fli::kLaterVariantMagic)
    magic += " (the later variant, with 256-level colour and word-delta chunks)";
  std::cout << "file:            " << platform::QuotedName(path) << "\n"
            << "file size:       " << e.fileSize << " bytes\n"
            << "size field:      " << e.sizeField << " bytes\n"
            << "magic:           " << magic << "\n"
            << "frames:          " << e.frameCount << "\n"
            << "speed:           " << e.speed << (e.speed == 1 ? " retrace" : " retraces") << " a frame\n"
            << "width x height:  " << e.width << " x " << e.height
            << (e.width == 320 && e.height == 200 ? "" : " (the player draws every frame as 320 x 200)")
            << "\n";
  // Tested after the header is printed, so a file of the later variant still shows its fields but
  // none of its frames.
  const std::string typeProblem = AnimationTypeProblem(e.magic);
  if (!typeProblem.empty()) return Fail(path, typeProblem);

  int picture = 0;  // the picture frames the player plays
  std::string problem;
  for (const FliFrameFacts& f : e.frames) {
    // A frame the player tries to decode is numbered as the next picture; one it steps over is not.
    const bool tried = f.verdict != FliFrameVerdict::SteppedOver;
    // After two played pictures the next tried record is frame 3; a record stepped over in between
    // leaves that number unused.
    const std::string where = "frame " + std::to_string(picture + 1) + " of " + std::to_string(e.frameCount);
    std::string label = (tried ? "frame " + std::to_string(picture + 1) : std::string("(not a frame)")) + ":";
    // Pads to column 17, where the header's values start; a label of 17 characters or more still
    // gets one space.
    label.resize(std::max<size_t>(label.size() + 1, 17), ' ');
    std::cout << label << FrameLine(f) << "\n";
    if (f.verdict == FliFrameVerdict::Played) ++picture;
    // The last chunk recorded is taken as the one that stopped the frame. This verdict and BadData
    // therefore need `chunks` not to be empty, since back() on an empty vector is undefined.
    if (f.verdict == FliFrameVerdict::UnknownChunk) {
      problem = where + " is not played: chunk type " + std::to_string(f.chunks.back().type) + " at offset " +
                Thousands(f.chunks.back().offset) + " is not one the player decodes";
    } else if (f.verdict == FliFrameVerdict::Malformed) {
      problem = where + " is malformed: a size points back into its header or past its frame or the file";
    } else if (f.verdict == FliFrameVerdict::BadData) {
      problem = where + " is not played: the data of chunk type " + std::to_string(f.chunks.back().type) +
                " at offset " + Thousands(f.chunks.back().offset) +
                " runs past its end or past the picture or the colour table";
    }
  }
  // The examination's count is the player's: whatever is said above, it decides.
  if (problem.empty() && e.framesPlayed < e.frameCount) {
    // No frame was at fault, yet too few played: either the count is over the limit, as 40,000 is,
    // or the records ran out, say after 10 of 12.
    problem = e.frameCount > fli::kMostFramesInAPass
                  ? "a frame count of " + std::to_string(e.frameCount) +
                        " is more than the player counts (32,767): it plays no frame"
                  : "the file ends after " + std::to_string(e.framesPlayed) + " of " +
                        std::to_string(e.frameCount) + " frames";
  }
  // An empty `problem` is the only way to "plays all" and to status 0, so the text and the exit
  // status cannot disagree.
  std::cout << "player:          "
            << (problem.empty() ? "plays all " + std::to_string(e.frameCount) + " frames" : problem) << "\n";
  if (!problem.empty()) return Fail(path, problem);
  return 0;
}

}  // namespace fbtool
