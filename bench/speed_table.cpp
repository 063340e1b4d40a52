// Reads the JSON that the benchmark programs wrote in one run and prints the table of speed
// goals: each operation's time, its ratio to a memcpy of 64,000 bytes in that same run, the
// goal and whether it is met. Ratios, not times, so that runs on different machines compare.
//
//   speed_table FILE.json...
#include <cctype>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/command_line/thousands.h"

namespace {

// Just enough of JSON for what the benchmark library writes: objects, arrays, strings,
// numbers and the three words.
struct Value {
  // Tells which member below holds the value. A bool has no member of its own: it is kept in
  // number as 1 or 0.
  enum Kind { kNull, kBool, kNumber, kString, kArray, kObject } kind = kNull;
  double number = 0;
  std::string text;
  std::vector<Value> items;
  std::map<std::string, Value> fields;

  // Gives null for a missing name, and for a value that is no object, since its fields are empty.
  // The pointer leads into this Value, so it is good only as long as the tree is.
  const Value* Field(const std::string& name) const {
    const auto it = fields.find(name);
    return it == fields.end() ? nullptr : &it->second;
  }
};

// A recursive descent parser. The methods share one position, p_, and each moves it past what it
// has read. A failure returns false without moving back, so a Parser serves for one parse and a
// failed one is given up whole.
class Parser {
 public:
  explicit Parser(const std::string& text) : s_(text) {}
  // The text must be one value and nothing but white space after it, so a file cut short or with
  // something appended fails.
  bool Parse(Value* out) {
    if (!ParseValue(out)) return false;
    Skip();
    return p_ == s_.size();
  }

 private:
  // The cast matters: isspace is undefined for negative values, which the bytes of non-ASCII text
  // can be where char is signed.
  void Skip() {
    while (p_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[p_]))) ++p_;
  }
  // Skips white space, then takes c only if it comes next. On a mismatch nothing but white space
  // is consumed, so callers can use it to ask for an optional comma or closing bracket.
  bool Eat(char c) {
    Skip();
    if (p_ < s_.size() && s_[p_] == c) {
      ++p_;
      return true;
    }
    return false;
  }
  bool ParseString(std::string* out) {
    if (!Eat('"')) return false;
    // Reads the characters directly and not through Eat, which would drop the spaces inside the
    // string.
    while (p_ < s_.size() && s_[p_] != '"') {
      char c = s_[p_++];
      if (c == '\\' && p_ < s_.size()) {
        // The character after a backslash is taken here, before the loop looks for the closing
        // quote, so an escaped quote or backslash stands for itself and does not end the string.
        c = s_[p_++];
        if (c == 'u') {  // names and units here are plain ASCII; keep the escape's last byte
          if (p_ + 4 > s_.size()) return false;
          c = static_cast<char>(std::stoi(s_.substr(p_, 4), nullptr, 16) & 0x7F);
          p_ += 4;
        } else if (c == 'n') {
          c = '\n';
        } else if (c == 't') {
          c = '\t';
        }
      }
      out->push_back(c);
    }
    // The loop stops at a quote or at the end of the text; in the second case this fails, which
    // catches an unclosed string.
    return Eat('"');
  }
  // Chooses by the first character and calls itself for nested values. It appends to the text and
  // items of v, so v must be a fresh Value.
  bool ParseValue(Value* v) {
    Skip();
    if (p_ >= s_.size()) return false;
    const char c = s_[p_];
    if (c == '{') {
      ++p_;
      v->kind = Value::kObject;
      // The empty object is settled first, because the loop below demands a name each time round,
      // also after a comma.
      if (Eat('}')) return true;
      do {
        std::string name;
        Value item;
        if (!ParseString(&name) || !Eat(':') || !ParseValue(&item)) return false;
        // If a name comes twice in one object, the later value replaces the earlier.
        v->fields[name] = std::move(item);
      } while (Eat(','));
      return Eat('}');
    }
    if (c == '[') {
      ++p_;
      v->kind = Value::kArray;
      if (Eat(']')) return true;
      do {
        // The item is parsed in place. The pointer to it stays good, because the nested call adds
        // to the item's own lists and not to this one.
        v->items.emplace_back();
        if (!ParseValue(&v->items.back())) return false;
      } while (Eat(','));
      return Eat(']');
    }
    if (c == '"') {
      v->kind = Value::kString;
      return ParseString(&v->text);
    }
    for (const char* word : {"true", "false", "null"}) {
      const std::string w = word;
      if (s_.compare(p_, w.size(), w) == 0) {
        p_ += w.size();
        v->kind = w == "null" ? Value::kNull : Value::kBool;
        v->number = w == "true";
        return true;
      }
    }
    // stod reports through used how many characters the number took: for 1.25e+03 before a comma
    // that is 8. It throws when there is no number or one out of range, and both become a plain
    // failure. The substr spares copying the rest of the file for each number.
    size_t used = 0;
    try {
      v->number = std::stod(s_.substr(p_, 40), &used);
    } catch (...) { return false; }
    v->kind = Value::kNumber;
    p_ += used;
    return true;
  }

  // Only a reference, so the text must outlive the parser; Read keeps it in a local.
  const std::string& s_;
  size_t p_ = 0;
};

struct Result {
  double nanoseconds = 0;  // real time per iteration
  // Every numeric field of the benchmark's entry, its own counters among them.
  std::map<std::string, double> counters;
};

// An unknown unit is taken as nanoseconds and passes unchanged; 1.5 with "ms" gives 1,500,000.
double ToNanoseconds(double t, const std::string& unit) {
  if (unit == "us") return t * 1e3;
  if (unit == "ms") return t * 1e6;
  if (unit == "s") return t * 1e9;
  return t;
}

// The plain runs (not means or medians of repetitions) of every file, by benchmark name.
bool Read(const std::string& path, std::map<std::string, Result>* results) {
  std::ifstream in(path);
  if (!in) return false;
  std::stringstream text;
  text << in.rdbuf();
  const std::string all = text.str();
  Value root;
  // Nothing is stored until the whole file has parsed and the list is found, so a bad file leaves
  // the results of the others as they were.
  if (!Parser(all).Parse(&root)) return false;
  const Value* list = root.Field("benchmarks");
  if (list == nullptr || list->kind != Value::kArray) return false;
  for (const Value& b : list->items) {
    const Value* name = b.Field("name");
    const Value* type = b.Field("run_type");
    const Value* time = b.Field("real_time");
    const Value* unit = b.Field("time_unit");
    // A benchmark that called SkipWithError has an entry too, but its time measures nothing.
    // Leaving it out makes it show as not measured.
    if (name == nullptr || time == nullptr || b.Field("error_occurred") != nullptr) continue;
    if (type != nullptr && type->text != "iteration") continue;
    Result r;
    r.nanoseconds = ToNanoseconds(time->number, unit != nullptr ? unit->text : "ns");
    // Google Benchmark writes user counters as ordinary fields beside the times, so all numbers
    // are kept and a goal can look its counter up by name.
    for (const auto& [key, value] : b.fields)
      if (value.kind == Value::kNumber) r.counters[key] = value.number;
    // Of repeated runs the fastest: on a shared machine the others ran beside other work.
    const auto seen = results->find(name->text);
    // The whole Result is replaced, so the counters come from the same run as the time. Runs of
    // one name in different files compete in the same way.
    if (seen == results->end() || r.nanoseconds < seen->second.nanoseconds) (*results)[name->text] = r;
  }
  return true;
}

std::string Time(double ns) {
  char buf[32];
  if (ns >= 1e6)
    std::snprintf(buf, sizeof buf, "%.2f ms", ns / 1e6);
  else if (ns >= 1e3)
    std::snprintf(buf, sizeof buf, "%.2f µs", ns / 1e3);
  else
    std::snprintf(buf, sizeof buf, "%.0f ns", ns);
  return buf;
}

// A rate to the nearest whole number, grouped as every count in the programs' messages is.
std::string Grouped(double v) { return platform::Thousands(static_cast<uint64_t>(v > 0 ? v + 0.5 : 0)); }

// A row is judged by maxRatio when counter is null, otherwise by minRate alone.
struct Goal {
  const char* operation;
  const char* benchmark;
  double maxRatio;      // goal: time at most this many memcpys
  const char* counter;  // or, for a rate: this counter of the benchmark
  double minRate;       // at least this much
};

// The names must equal those in the JSON, with the suffixes Google Benchmark adds, such as
// /manual_time after UseManualTime or /0 after Arg(0). A name that matches nothing counts as a
// missed goal.
const Goal kGoals[] = {
    {"`FbFlip`", "BM_FbFlip", 1.1, nullptr, 0},
    {"`FbScaleImage` 160 × 100 → 320 × 200", "BM_GoalScale160x100To320x200", 15, nullptr, 0},
    {"`FbScaleImage` 16 × 16 → 32 × 32", "BM_GoalScale16x16To32x32", 0.6, nullptr, 0},
    {"`FbRotateImage` 16 × 16, a whole turn in 256 steps", "BM_GoalRotate16x16", 0.8, nullptr, 0},
    {"`FbPutImageTransparent` 320 × 200", "BM_GoalPutTransparent320x200", 15, nullptr, 0},
    {"`FbFadeStep`", "BM_GoalFadeStep", 0.5, nullptr, 0},
    {"FLI, per frame of small line-delta frames", "BM_GoalFliSmallDeltaFrame", 0.25, nullptr, 0},
    {"a headless demo", "BM_HeadlessDemoRun/manual_time", 0, "demo_frames_per_second", 1e6},
};

constexpr const char* kMemcpy = "BM_Memcpy64000";

// The cases run side by side with the peer library (bench/peer/allegro_peer_bench.cpp), each
// ours and the peer's benchmark of it; a goal of 0 is none but being measured.
struct PeerCase {
  const char* operation;
  const char* ours;
  const char* peer;
  double maxRatio;
};

const PeerCase kPeerCases[] = {
    {"load a 320 × 200 PCX", "BM_LoadPcx320x200", "BM_PeerLoadPcx320x200", 0},
    {"`memcpy` of 64,000 bytes", "BM_Memcpy64000", "BM_PeerMemcpy64000", 0},
    {"flip (a whole changed frame to the screen)", "BM_FbFlip", "BM_PeerFlip", 0},
    {"put 320 × 200", "BM_PutImage320x200", "BM_PeerPut320x200", 0},
    {"put 16 × 16", "BM_PutImage16x16", "BM_PeerPut16x16", 0},
    {"put 320 × 200 keyed", "BM_GoalPutTransparent320x200", "BM_PeerPutKeyed320x200", 0},
    {"put 16 × 16 keyed", "BM_PutImageTransparent16x16", "BM_PeerPutKeyed16x16", 0},
    {"clear", "BM_FbClear", "BM_PeerClear", 0},
    {"scale 160 × 100 → 320 × 200", "BM_GoalScale160x100To320x200", "BM_PeerScale160x100To320x200", 0},
    {"scale 16 × 16 → 32 × 32", "BM_GoalScale16x16To32x32", "BM_PeerScale16x16To32x32", 0},
    {"rotate 16 × 16, a whole turn in 256 steps", "BM_GoalRotate16x16", "BM_PeerRotate16x16", 0.8},
    {"text, 40 characters of 8 × 8", "BM_DrawText40", "BM_PeerText40", 0},
    {"fade step", "BM_GoalFadeStep", "BM_PeerFadeStep", 0},
    {"FLI per frame, 384 frames of 320 × 200 from a file", "BM_FliFrame/0", "BM_PeerFliFrame/0", 0.8},
    {"FLI per frame, the same of sparse frames, most empty", "BM_FliFrame/1", "BM_PeerFliFrame/1", 0.8},
};

// The side-by-side table, when the peer's results are there. Returns the goals missed.
int PrintPeerTable(const std::map<std::string, Result>& results) {
  bool any = false;
  for (const PeerCase& c : kPeerCases) any = any || results.count(c.peer) != 0;
  if (!any) {
    std::printf(
        "\nNo results of the peer library (Allegro 4.4, `scripts/setup.sh --bench`): no side-by-side "
        "table.\n");
    return 0;
  }
  std::printf("\nSide by side with the peer library (Allegro 4.4), the same cases in this run:\n\n");
  std::printf("| case | ours | peer | ours ÷ peer | goal | met |\n|---|---|---|---|---|---|\n");
  int missed = 0, compared = 0, ahead = 0;
  double logSum = 0;
  for (const PeerCase& c : kPeerCases) {
    const auto ours = results.find(c.ours);
    const auto peer = results.find(c.peer);
    // Without both times, or with a peer time that cannot be divided by, there is no ratio; a case
    // that has a goal then counts as missed.
    if (ours == results.end() || peer == results.end() || peer->second.nanoseconds <= 0) {
      std::printf("| %s | %s | %s | | | %s |\n", c.operation,
                  ours == results.end() ? "not measured" : Time(ours->second.nanoseconds).c_str(),
                  peer == results.end() ? "not measured" : Time(peer->second.nanoseconds).c_str(),
                  c.maxRatio > 0 ? "no" : "");
      missed += c.maxRatio > 0 ? 1 : 0;
      continue;
    }
    const double ratio = ours->second.nanoseconds / peer->second.nanoseconds;
    // Made a std::string so that the characters are compared and not the pointers.
    const bool isYardstick = std::string(c.ours) == kMemcpy;
    if (!isYardstick) {
      ++compared;
      ahead += ratio < 1 ? 1 : 0;
      // Logarithms are summed for the geometric mean, in which opposite ratios cancel: 0.5 and 2
      // give 1, where the plain average would give 1.25.
      logSum += std::log(ratio);
    }
    char goal[32] = "";
    const char* met = "";
    if (c.maxRatio > 0) {
      std::snprintf(goal, sizeof goal, "≤ %g ×", c.maxRatio);
      met = ratio <= c.maxRatio ? "yes" : "no";
      missed += ratio <= c.maxRatio ? 0 : 1;
    }
    std::printf("| %s | %s | %s | %.2f × | %s | %s |\n", c.operation, Time(ours->second.nanoseconds).c_str(),
                Time(peer->second.nanoseconds).c_str(), ratio, goal, met);
  }
  // With no case compared the mean would be zero divided by zero.
  if (compared > 0)
    std::printf("\nAhead of the peer on %d of %d cases (the memcpy aside); geometric mean %.2f × the peer.\n",
                ahead, compared, std::exp(logSum / compared));
  return missed;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: speed_table FILE.json...\n");
    return 2;
  }
  std::map<std::string, Result> results;
  for (int i = 1; i < argc; ++i)
    if (!Read(argv[i], &results))
      std::fprintf(stderr, "speed_table: %s: not benchmark JSON output\n", argv[i]);
  // Checked before anything is printed: every ratio below divides by this time, so it must be
  // there and above zero.
  const auto base = results.find(kMemcpy);
  if (base == results.end() || base->second.nanoseconds <= 0) {
    std::fprintf(stderr, "speed_table: no %s result to compare with\n", kMemcpy);
    return 1;
  }
  const double memcpyNs = base->second.nanoseconds;
  std::printf("\nSpeed goals, as ratios to memcpy of 64,000 bytes in this run (%s):\n\n",
              Time(memcpyNs).c_str());
  std::printf("| operation | time | ratio | goal | met |\n|---|---|---|---|---|\n");
  int missed = 0;
  for (const Goal& g : kGoals) {
    const auto it = results.find(g.benchmark);
    if (it == results.end()) {
      std::printf("| %s | not measured | | | no |\n", g.operation);
      ++missed;
      continue;
    }
    const Result& r = it->second;
    if (g.counter != nullptr) {
      const auto c = r.counters.find(g.counter);
      // A missing counter counts as a rate of 0, which misses the goal.
      const double rate = c == r.counters.end() ? 0 : c->second;
      const bool met = rate >= g.minRate;
      missed += met ? 0 : 1;
      // The rate is also shown as time per frame in memcpys: 1,000,000 frames/s is 1,000 ns a
      // frame, which is 0.500 if the memcpy takes 2,000 ns.
      std::printf("| %s | %s frames/s | %.3f × per frame | ≥ %s frames/s | %s |\n", g.operation,
                  Grouped(rate).c_str(), rate > 0 ? 1e9 / rate / memcpyNs : 0.0, Grouped(g.minRate).c_str(),
                  met ? "yes" : "no");
      continue;
    }
    const double ratio = r.nanoseconds / memcpyNs;
    const bool met = ratio <= g.maxRatio;
    missed += met ? 0 : 1;
    std::printf("| %s | %s | %.2f × | ≤ %g × | %s |\n", g.operation, Time(r.nanoseconds).c_str(), ratio,
                g.maxRatio, met ? "yes" : "no");
  }
  const int peerMissed = PrintPeerTable(results);
  int peerGoals = 0;
  for (const PeerCase& c : kPeerCases) peerGoals += c.maxRatio > 0 ? 1 : 0;
  // Counted from the tables, so a new row needs no change here; now 8 and 3 make 11.
  const int goals = static_cast<int>(std::size(kGoals)) + peerGoals;
  std::printf("\n%d of %d goals met.\n", goals - missed - peerMissed, goals);
  // Missed goals do not change the exit status; 1 means no memcpy result and 2 wrong usage.
  return 0;
}
