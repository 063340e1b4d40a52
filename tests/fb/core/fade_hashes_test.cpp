// Reference hashes of the colour table after loads, single fade steps and whole fades from
// several palettes: the values these operations write are fixed, so any change of how they
// are computed must leave every hash as it is.
//
// The expected table was made by the code before these passes were made faster:
//   GR_PRINT_HASHES=1 build/test_fb_core --gtest_filter='FadeHashes.*'
// and pasted below. Print it again only for a change that is meant to change colours.
#include <array>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/headless_library_test.h"
#include "tests/support/pixel_hash.h"

namespace {

using Rgb = std::array<uint8_t, 768>;

// Runs a list of palette operations and compares a hash of the resulting colour table with a
// stored one. The single test builds five cases for each of six start palettes plus one for the
// grey table, then runs them in order. The fixture holds one block for the palette being loaded
// and one for the fade target, and reads the result back from the machine. Cases and expected rows
// are paired by index, so both lists must keep the same order.
struct Expected {
  const char* name;
  uint64_t hash;
};

// clang-format off
const Expected kFades[] = {
    {"load scattered", 0xf126856a351d4965ull},
    {"70 single steps from scattered", 0x3cf2edb11387f286ull},
    {"fade in from scattered to scattered", 0xf126856a351d4965ull},
    {"fade in from scattered to wide values", 0xdb5b547776d3539aull},
    {"fade out from scattered", 0x9fa9e040e0eedf25ull},
    {"load wide values", 0xe1de762b8bb3b125ull},
    {"70 single steps from wide values", 0xd2b0bc575605e1b5ull},
    {"fade in from wide values to scattered", 0xf126856a351d4965ull},
    {"fade in from wide values to wide values", 0xe1de762b8bb3b125ull},
    {"fade out from wide values", 0x9fa9e040e0eedf25ull},
    {"load ramp", 0xc3dfaa3f9bc07025ull},
    {"70 single steps from ramp", 0x28dabd2f5d7d0d3full},
    {"fade in from ramp to scattered", 0xf126856a351d4965ull},
    {"fade in from ramp to wide values", 0xb31f2591b7851d50ull},
    {"fade out from ramp", 0x9fa9e040e0eedf25ull},
    {"load all 63", 0xd84cbd9946523a25ull},
    {"70 single steps from all 63", 0x1cb6f3eaadb1c77cull},
    {"fade in from all 63 to scattered", 0xf126856a351d4965ull},
    {"fade in from all 63 to wide values", 0x4d509bdfd25259ddull},
    {"fade out from all 63", 0x9fa9e040e0eedf25ull},
    {"load black", 0x9fa9e040e0eedf25ull},
    {"70 single steps from black", 0x66d0b2dbd80b3ba8ull},
    {"fade in from black to scattered", 0xf126856a351d4965ull},
    {"fade in from black to wide values", 0x4d63f43e9d8a57e5ull},
    {"fade out from black", 0x9fa9e040e0eedf25ull},
    {"load zeros and ones", 0x3eaee72639277525ull},
    {"70 single steps from zeros and ones", 0x66d0b2dbd80b3ba8ull},
    {"fade in from zeros and ones to scattered", 0xf126856a351d4965ull},
    {"fade in from zeros and ones to wide values", 0xfca933540d8a0922ull},
    {"fade out from zeros and ones", 0x9fa9e040e0eedf25ull},
    {"grey", 0x0f0c7d66c5bfd525ull},
};
// clang-format on

class FadeHashes : public testsupport::HeadlessLibraryTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(HeadlessLibraryTest::SetUp());
    ASSERT_EQ(OpenStatus(), 8);
    FbSetMode(19);
    palette_ = FbAllocBlock(768);
    target_ = FbAllocBlock(768);
    ASSERT_NE(palette_, 0);
    ASSERT_NE(target_, 0);
  }
  // Hashes what reached the machine's colour table, not the block the palette was loaded from.
  static uint64_t TableHash() {
    Rgb rgb;
    Machine().ReadColours(rgb.data());
    return testsupport::Fnv1a(rgb.data(), rgb.size());
  }
  void Load(const Rgb& rgb) {
    dosmem::Write(palette_, 0, rgb.data(), 768);
    FbSetPalette(palette_, 0);
  }
  // Only fills the block; the colours play no part until a fade is given target_.
  void Target(const Rgb& rgb) { dosmem::Write(target_, 0, rgb.data(), 768); }
  Segment target_ = 0;

 private:
  Segment palette_ = 0;
};

// Calls `value` once per index in rising order, which the scattered palette relies on because its
// function carries a seed from call to call.
Rgb Made(const std::function<uint8_t(int)>& value) {
  Rgb rgb;
  for (int i = 0; i < 768; ++i) rgb[i] = value(i);
  return rgb;
}

TEST_F(FadeHashes, ColourTables) {
  uint32_t seed = 12345;
  const Rgb scattered = Made([&](int) {
    // Unsigned arithmetic wraps at 32 bits, so the sequence is the same on each run. The first
    // seed becomes 3554416254, whose upper half is 54236, and 54236 % 64 makes the first value 28.
    seed = seed * 1103515245u + 12345u;
    return static_cast<uint8_t>((seed >> 16) % 64);
  });
  // Values above 63, as a palette read from a file may hold: the table keeps six bits.
  const Rgb wide = Made([](int i) { return static_cast<uint8_t>(i * 5 + 1); });
  // 64 is not a multiple of 3, so the components of a colour differ: colour 21 is 63, 0, 1.
  const Rgb ramp = Made([](int i) { return static_cast<uint8_t>(i % 64); });
  const Rgb full = Made([](int) { return uint8_t{63}; });
  // The braces zero all 768 values; without them the array would be uninitialised.
  const Rgb black{};
  // The values next to the bottom: a one falls to zero at the first step, so the 70 single steps
  // have the same expected hash as those from black.
  const Rgb ones = Made([](int i) { return static_cast<uint8_t>(i % 2); });
  struct Start {
    const char* name;
    Rgb rgb;
  };
  const Start starts[] = {{"scattered", scattered}, {"wide values", wide}, {"ramp", ramp},
                          {"all 63", full},         {"black", black},      {"zeros and ones", ones}};

  struct Case {
    std::string name;
    std::function<uint64_t()> run;
  };
  std::vector<Case> cases;
  for (const Start& s : starts) {
    // Captured by value below, so each case owns its start palette and none depends on the loop's
    // `s`.
    const Rgb rgb = s.rgb;
    cases.push_back({std::string("load ") + s.name, [this, rgb] {
                       Load(rgb);
                       return TableHash();
                     }});
    // The table after each of 70 single steps, folded into one hash.
    cases.push_back({std::string("70 single steps from ") + s.name, [this, rgb] {
                       Load(rgb);
                       uint64_t all = 0;
                       for (int step = 0; step < 70; ++step) {
                         FbFadeStep();
                         // Folding in each step's table lets a wrong step in the middle change the
                         // result even when the last table is right.
                         all = testsupport::FoldHash(all, TableHash());
                       }
                       return all;
                     }});
    cases.push_back({std::string("fade in from ") + s.name + " to scattered", [this, rgb, scattered] {
                       Load(rgb);
                       Target(scattered);
                       // A finished fade leaves the target itself, so each start expects the hash
                       // of "load scattered".
                       FbFadeIn(1, target_, 0);
                       return TableHash();
                     }});
    cases.push_back({std::string("fade in from ") + s.name + " to wide values", [this, rgb, wide] {
                       Load(rgb);
                       Target(wide);
                       // Here the end does depend on the start: only the fade from the wide
                       // palette itself expects the hash of "load wide values".
                       FbFadeIn(1, target_, 0);
                       return TableHash();
                     }});
    cases.push_back({std::string("fade out from ") + s.name, [this, rgb] {
                       Load(rgb);
                       // Each fade out expects the hash of "load black".
                       FbFadeOut(1);
                       return TableHash();
                     }});
  }
  // Has no Load of its own, so it runs on the table left by the last fade out.
  cases.push_back({"grey", [] {
                     FbGreyPalette();
                     return TableHash();
                   }});

  // Comes before the size check so that the rows can be printed while the stored table has a
  // different number of cases. Nothing is compared in this mode.
  if (testsupport::PrintingHashes()) {
    for (const auto& c : cases)
      std::printf("    {\"%s\", 0x%016llxull},\n", c.name.c_str(), static_cast<unsigned long long>(c.run()));
    return;
  }
  // Fatal, because the loop below indexes both lists with the same k.
  ASSERT_EQ(cases.size(), std::size(kFades)) << "the table of expected hashes has another number of cases";
  for (size_t k = 0; k < cases.size(); ++k) {
    SCOPED_TRACE(cases[k].name);
    // A wrong name means the lists are out of step and later comparisons would mean nothing, so it
    // ends the test; a wrong hash only fails its own case and the rest still run.
    ASSERT_EQ(cases[k].name, kFades[k].name);
    EXPECT_EQ(cases[k].run(), kFades[k].hash) << "if this changes, the pixels changed";
  }
}

}  // namespace
