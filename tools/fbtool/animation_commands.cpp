// fbtool's animation commands: play an FLI file at its speed, and write its frames as PNGs.
#include "tools/fbtool/animation_commands.h"

#include <algorithm>
#include <filesystem>
#include <iostream>

#include "fb/extra/fli_rules.h"
#include "fb/fb.h"
#include "platform/machine/platform.h"
#include "platform/png/png_writer.h"
#include "tools/fbtool/fli_file.h"
#include "tools/fbtool/session.h"

namespace {

using fbtool::Fail;

constexpr const char* kPlayUsage = "FILE.fli [--loop]";
constexpr const char* kPlaySummary = "Plays an FLI animation at its speed, once or looping, until Escape.";
constexpr const char* kFramesUsage = "FILE.fli OUTDIR";
constexpr const char* kFramesSummary = "Writes each frame of an FLI animation as OUTDIR/frame_NNNN.png.";

constexpr char kEscape = 27;

// Takes `--loop` out when `loopAllowed`, then the plain arguments as every command does.
bool TakeArguments(const std::vector<std::string>& args, size_t count, const char* name, const char* usage,
                   const char* summary, bool loopAllowed, std::vector<std::string>* plain, bool* loop,
                   int* status) {
  std::vector<std::string> rest;
  for (const std::string& a : args) {
    if (loopAllowed && a == "--loop") {
      *loop = true;
    } else {
      rest.push_back(a);
    }
  }
  return fbtool::TakeArguments(rest, count, count, name, usage, summary, plain, status);
}

// The library reads any bytes as an animation; the tool checks the header's type word first
// so that a wrong file gets a reason instead of a black screen.
bool CheckAnimation(const std::string& path, uint16_t* frames) {
  const std::string unreadable = fbtool::NotAReadableFile(path);
  if (!unreadable.empty()) {
    Fail(path, unreadable);
    return false;
  }
  // The header as the player reads it, from the library's examination of the file.
  const FliExamination e = FbFliExamine(path);
  if (!e.opened) {
    Fail(path, "cannot open it");
    return false;
  }
  if (e.headerBytes < fli::kHeaderBytes) {
    Fail(path, "too short for an FLI header (128 bytes)");
    return false;
  }
  const std::string problem = fbtool::AnimationTypeProblem(e.magic);
  if (!problem.empty()) {
    Fail(path, problem);
    return false;
  }
  *frames = e.frameCount;
  return true;
}

bool OpenAnimation(const std::string& path, FliPlayer* player) {
  const fbtool::ShortName shortName(path);
  if (!shortName.ok()) {
    Fail(path, "cannot give the file a short name for the library");
    return false;
  }
  if (FbFliOpen(shortName.name(), *player) == 0) {
    Fail(path, player->buffer == 0 && player->framesLeft == 1 ? "no room in DOS memory for the chunk buffer"
                                                              : "cannot open it");
    return false;
  }
  return true;
}

bool EscapePressed(platform::Machine& machine) {
  while (std::optional<std::string> key = machine.PollKey()) {
    if (*key == std::string(1, kEscape)) return true;
  }
  return false;
}

int64_t Retraces(platform::Machine& machine) { return machine.Ticks() / platform::kTicksPerRetrace; }

int Play(const std::vector<std::string>& args, const platform::HostOptions& host) {
  std::vector<std::string> plain;
  bool loop = false;
  int status = 0;
  if (!TakeArguments(args, 1, "play", kPlayUsage, kPlaySummary, true, &plain, &loop, &status)) return status;
  const std::string& path = plain[0];
  uint16_t frames = 0;
  if (!CheckAnimation(path, &frames)) return platform::kExitStartFailure;

  fbtool::Session session;
  std::string error;
  if (!session.Start(host, &error)) return Fail(host.headless ? "headless machine" : "window", error);
  FbSetMode(0x13);
  FbClear();
  FliPlayer player;
  if (!OpenAnimation(path, &player)) return platform::kExitStartFailure;
  platform::Machine& machine = platform::Current();
  // Headless, a looping animation plays until the last screenshot asked for is taken, and
  // once when none is; with --max-retraces, until that retrace.
  const int64_t lastShot = fbtool::LastRetraceShown(host);
  if (host.headless && lastShot < 0) loop = false;
  bool stop = false;
  int badFrame = 0;
  while (!stop) {
    int decoded = 0;
    while (!stop && FbFliNextFrame(player) == 1) {
      ++decoded;
      FbFlip();
      FbFliDelay(player);
      // A speed of 0 still shows each frame for one retrace, so the clock always moves on.
      if (player.speed == 0) FbWaitRetrace();
      stop = machine.QuitRequested() || EscapePressed(machine) ||
             (host.headless && loop && Retraces(machine) > lastShot);
    }
    if (!stop && decoded < frames) badFrame = decoded + 1;
    // A pass that decoded nothing would loop without ever waiting.
    if (!loop || badFrame != 0 || decoded == 0) break;
  }
  FbFliClose(player);
  // The last frame stays up for the screenshots still due, and with --max-retraces (in a
  // window too) until that retrace ends the command; a frame that could not be decoded is
  // said at once.
  if (host.maxRetraces >= 0) {
    while (badFrame == 0 && !stop && !machine.QuitRequested() && !EscapePressed(machine)) FbWaitRetrace();
  } else if (host.headless) {
    while (Retraces(machine) <= lastShot && !machine.QuitRequested()) FbWaitRetrace();
  }
  FbSetMode(3);
  if (badFrame != 0) {
    return Fail(path, "frame " + std::to_string(badFrame) + " of " + std::to_string(frames) +
                          " could not be decoded (a malformed or unsupported chunk)");
  }
  return platform::kExitOk;
}

int Frames(const std::vector<std::string>& args, const platform::HostOptions& host) {
  std::vector<std::string> plain;
  bool loop = false;
  int status = 0;
  if (!TakeArguments(args, 2, "frames", kFramesUsage, kFramesSummary, false, &plain, &loop, &status))
    return status;
  const std::string &path = plain[0], &outDir = plain[1];
  uint16_t frames = 0;
  if (!CheckAnimation(path, &frames)) return platform::kExitStartFailure;
  std::error_code ec;
  std::filesystem::create_directories(outDir, ec);
  if (ec || !std::filesystem::is_directory(outDir)) return Fail(outDir, "cannot make the folder");

  platform::HostOptions headless = host;  // writing frames never needs a window
  headless.headless = true;
  headless.screenshots.clear();
  fbtool::Session session;
  std::string error;
  if (!session.Start(headless, &error)) return Fail("headless machine", error);
  FbSetMode(0x13);
  FbClear();
  FliPlayer player;
  if (!OpenAnimation(path, &player)) return platform::kExitStartFailure;

  int written = 0;
  std::vector<uint8_t> rgb(platform::kFrameBytes * 3);
  while (FbFliNextFrame(player) == 1) {
    // The frame as the display would show it after the flip: through the colours set so far.
    FbFlip();
    platform::Current().RenderRgb(rgb.data());
    char name[32];
    std::snprintf(name, sizeof name, "frame_%04d.png", written + 1);
    const std::string out = (std::filesystem::path(outDir) / name).string();
    if (!platform::WritePng(out, rgb.data(), platform::kWidth, platform::kHeight, &error)) {
      FbFliClose(player);
      return Fail(error);
    }
    ++written;
  }
  FbFliClose(player);
  std::cout << written << " frame" << (written == 1 ? "" : "s") << " written to " << outDir << "\n";
  if (written < frames) {
    return Fail(path, "frame " + std::to_string(written + 1) + " of " + std::to_string(frames) +
                          " could not be decoded (a malformed or unsupported chunk)");
  }
  return platform::kExitOk;
}

}  // namespace

std::vector<FbtoolCommand> AnimationCommands() {
  return {
      {"play", kPlayUsage, kPlaySummary, Play},
      {"frames", kFramesUsage, kFramesSummary, Frames},
  };
}
