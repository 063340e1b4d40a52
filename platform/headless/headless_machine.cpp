// The deterministic machine: a clock that moves only when the program waits, scripted keys,
// screenshots at chosen retraces and the limits that end a run.
#include "platform/headless/headless_machine.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/machines.h"
#include "platform/png_writer.h"
#include "platform/quit_signal.h"

namespace platform {
namespace {

// A vertical retrace lasts a small part of each period, as on the display it stands for.
constexpr int64_t kRetraceLengthTicks = 60;
constexpr int64_t kHundredthsPerDay = 24 * 3600 * 100;
// Longer sleeps than this (about 30 years) are taken as this, so the tick count cannot overflow.
constexpr double kLongestSleepSeconds = 1e9;

}  // namespace

HeadlessMachine::HeadlessMachine(const HostOptions& options, std::vector<ScriptedKey> keys)
    : options_(options), script_(std::move(keys)), screenshots_(options.screenshots) {
  std::stable_sort(screenshots_.begin(), screenshots_.end(),
                   [](const Screenshot& a, const Screenshot& b) { return a.retrace < b.retrace; });
  ReleaseDueKeys();
}

void HeadlessMachine::SetMode(uint16_t ax) {
  if ((ax >> 8) != 0) return;  // another video function, not a mode set
  ++modeSets_;
  mode_ = ax & 0xFF;
  std::memset(frame_, 0, sizeof frame_);
  if (mode_ == 0x13) DefaultColours(colours_);
}

void HeadlessMachine::WriteFrame(const uint8_t* frame) {
  std::memcpy(frame_, frame, sizeof frame_);
  ++framesWritten_;
}

void HeadlessMachine::WriteColours(const uint8_t* rgb) {
  // The colour table keeps six bits of each value, as the hardware does.
  for (int i = 0; i < kPaletteBytes; ++i) colours_[i] = rgb[i] & 63;
  ++colourWrites_;
}

void HeadlessMachine::ReadColours(uint8_t* rgb) { std::memcpy(rgb, colours_, sizeof colours_); }

bool HeadlessMachine::InRetrace() { return ticks_ % kTicksPerRetrace < kRetraceLengthTicks; }

bool HeadlessMachine::QuitRequested() { return quitRequested_ || QuitSignalled(); }

void HeadlessMachine::WaitRetraceStart() {
  // Once an end is asked for, waits stop costing time, so fades finish at once.
  if (QuitRequested()) return;
  AdvanceTo((ticks_ / kTicksPerRetrace + 1) * kTicksPerRetrace);
}

double HeadlessMachine::TimeOfDay() {
  int64_t start = std::llround(options_.startTime * 100.0);
  int64_t hundredths = (start + ticks_ * 100 / kTicksPerSecond) % kHundredthsPerDay;
  return static_cast<double>(hundredths) / 100.0;
}

void HeadlessMachine::SleepOrKey(double seconds) {
  if (QuitRequested() || !queue_.empty() || seconds < 0) return;
  bool haveKey = nextScripted_ < script_.size();
  if (seconds == 0 && !haveKey) {
    throw RunLimitReached{kExitRunLimit, "stopped at retrace " + std::to_string(Retraces()) +
                                             ": waiting for a key and the key script has no more keys"};
  }
  int64_t target = INT64_MAX;
  if (seconds > 0) target = ticks_ + std::llround(std::min(seconds, kLongestSleepSeconds) * kTicksPerSecond);
  if (haveKey) target = std::min(target, script_[nextScripted_].retrace * kTicksPerRetrace);
  AdvanceTo(target);
}

std::optional<std::string> HeadlessMachine::PollKey() {
  if (queue_.empty()) return std::nullopt;
  std::string typed = queue_.front().typed;
  queue_.pop_front();
  return typed;
}

int16_t HeadlessMachine::MouseReset() {
  // A reset puts the pointer in the middle of the full range, as a driver does.
  mouseXMin_ = 0;
  mouseXMax_ = 639;
  mouseYMin_ = 0;
  mouseYMax_ = 199;
  mouse_ = {320, 100, 0};
  return -1;
}

MouseReading HeadlessMachine::MouseState() { return mouse_; }

void HeadlessMachine::MouseSetPosition(int16_t x, int16_t y) {
  mouse_.x = std::clamp(x, mouseXMin_, mouseXMax_);
  mouse_.y = std::clamp(y, mouseYMin_, mouseYMax_);
}

void HeadlessMachine::MouseSetHorizontalRange(int16_t lo, int16_t hi) {
  // Limits come in either order; the smaller is the minimum.
  mouseXMin_ = std::min(lo, hi);
  mouseXMax_ = std::max(lo, hi);
  mouse_.x = std::clamp(mouse_.x, mouseXMin_, mouseXMax_);
}

void HeadlessMachine::MouseSetVerticalRange(int16_t lo, int16_t hi) {
  mouseYMin_ = std::min(lo, hi);
  mouseYMax_ = std::max(lo, hi);
  mouse_.y = std::clamp(mouse_.y, mouseYMin_, mouseYMax_);
}

void HeadlessMachine::QueueKey(const ScriptedKey& key) {
  queue_.push_back(key);
  auto send = [this, &key](uint8_t code) {
    if (key.extended) DeliverScanCode(*this, 0xE0);
    DeliverScanCode(*this, code);
  };
  send(key.scanCode);
  send(static_cast<uint8_t>(key.scanCode | 0x80));
}

void HeadlessMachine::AdvanceTo(int64_t ticks) {
  if (ticks < ticks_) return;
  if (options_.maxRetraces >= 0 && ticks >= options_.maxRetraces * kTicksPerRetrace) {
    int64_t limit = options_.maxRetraces * kTicksPerRetrace;
    TakeDueScreenshots(limit);
    ticks_ = std::max(ticks_, limit);
    throw RunLimitReached{kExitRunLimit,
                          "stopped at retrace " + std::to_string(options_.maxRetraces) + " (--max-retraces)"};
  }
  // Screenshots first: they show the display as the program left it before this moment.
  TakeDueScreenshots(ticks);
  ticks_ = ticks;
  ReleaseDueKeys();
}

void HeadlessMachine::TakeDueScreenshots(int64_t uptoTicks) {
  while (nextScreenshot_ < screenshots_.size() && screenshots_[nextScreenshot_].retrace * kTicksPerRetrace <= uptoTicks) {
    const Screenshot& shot = screenshots_[nextScreenshot_++];
    std::vector<uint8_t> rgb(kFrameBytes * 3);
    RenderRgb(rgb.data());
    std::string error;
    if (!WritePng(shot.path, rgb.data(), kWidth, kHeight, &error)) std::fprintf(stderr, "screenshot: %s\n", error.c_str());
  }
}

void HeadlessMachine::ReleaseDueKeys() {
  while (nextScripted_ < script_.size() && script_[nextScripted_].retrace * kTicksPerRetrace <= ticks_) {
    QueueKey(script_[nextScripted_++]);
  }
}

std::unique_ptr<Machine> CreateHeadlessMachine(const HostOptions& options, std::string* error) {
  std::vector<ScriptedKey> keys;
  if (!options.keysFile.empty()) {
    KeyScript script = LoadKeyScript(options.keysFile);
    if (!script.error.empty()) {
      if (error) *error = script.error;
      return nullptr;
    }
    keys = std::move(script.keys);
  }
  return std::make_unique<HeadlessMachine>(options, std::move(keys));
}

}  // namespace platform
