// The trace writer. Singles are written with 9 significant digits, which read back exactly.
#include "game/trace.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "game/globals.h"
#include "platform/command_line/quoted_field.h"
#include "platform/machine/platform.h"

namespace {

std::FILE* gTrace = nullptr;
std::string gTracePath;
bool gTraceFailed = false;

// Said once, when first seen; the run goes on (and the record is kept) without more lines.
void TraceFailed(int reason) {
  if (gTraceFailed) return;
  gTraceFailed = true;
  std::fprintf(stderr, "giftrelay: cannot write the trace file %s (%s): the trace is not whole\n",
               platform::QuotedName(gTracePath).c_str(), std::strerror(reason));
  std::fflush(stderr);
}

void AppendSingle(std::string& out, float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(v));
  out += buf;
}

void AppendField(std::string& out, const char* name, long long v) {
  out += ",\"";
  out += name;
  out += "\":";
  out += std::to_string(v);
}

std::string JsonString(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c >= 0x7F) {
      // Control codes (Escape, the 0 of an extended key) and bytes beyond ASCII, whose
      // meaning as text is not known, each as the character of that code.
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

}  // namespace

std::string TraceLine(const char* state, long long retrace) {
  std::string out = "{\"retrace\":" + std::to_string(retrace);
  out += ",\"state\":" + JsonString(state);
  out += ",\"key\":" + JsonString(G.KeyText);
  AppendField(out, "score", G.Score);
  AppendField(out, "delivered", G.Delivered);
  AppendField(out, "level", G.Level);
  AppendField(out, "record", G.Record);
  AppendField(out, "lane", G.ElfLane);
  AppendField(out, "paused", G.Paused);
  AppendField(out, "demo", G.DemoMode);
  out += ",\"cursor\":";
  AppendSingle(out, G.SpawnCursorX);
  AppendField(out, "cooldown", G.PilotCooldown);
  out += ",\"target\":[" + std::to_string(G.PilotTargetX) + "," + std::to_string(G.PilotTargetY) + "]";
  out += ",\"gifts\":[";
  for (int i = 0; i < kPlaySlots; ++i) {
    const Gift& g = G.Gifts[i];
    if (i > 0) out += ',';
    out += '[' + std::to_string(g.kind);
    for (float v : {g.x, g.y, g.vx, g.vy, g.bounceVx, g.bounceVy}) {
      out += ',';
      AppendSingle(out, v);
    }
    out += ']';
  }
  return out + "]}";
}

bool OpenTrace(const std::string& path, std::string* error) {
  CloseTrace();
  gTraceFailed = false;
  gTracePath = path;
  gTrace = std::fopen(path.c_str(), "w");
  if (gTrace == nullptr) {
    if (error)
      *error =
          "cannot create the trace file " + platform::QuotedName(path) + " (" + std::strerror(errno) + ")";
    return false;
  }
  return true;
}

bool CloseTrace() {
  if (gTrace == nullptr) return true;
  // What is still buffered is written here, so a full disk may first show now.
  if (std::fclose(gTrace) != 0) TraceFailed(errno);
  gTrace = nullptr;
  return !gTraceFailed;
}

void TraceFrame(const char* state) {
  if (gTrace == nullptr || gTraceFailed) return;
  const std::string line = TraceLine(state, platform::Current().Ticks() / platform::kTicksPerRetrace) + "\n";
  if (std::fwrite(line.data(), 1, line.size(), gTrace) != line.size()) TraceFailed(errno);
}
