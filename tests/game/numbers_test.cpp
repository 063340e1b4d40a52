// The game's checked 16-bit arithmetic and the overflow stop it ends in.
#include <gtest/gtest.h>

#include "game/numbers.h"
#include "host/program_end.h"

namespace {

// An overflow reaches these tests as a thrown host::ProgramEnd, so each call sits in a try block
// with standard error captured around it. The first test checks the stop's text and status
// directly. The second sends a table of operands through Apply and compares which rows stop and
// what the others return.
TEST(OverflowStop, SaysOverflowOnOneLineAndEndsWithItsStatus) {
  testing::internal::CaptureStderr();
  int status = -1;
  try {
    OverflowStop();
  } catch (const host::ProgramEnd& end) { status = end.status; }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Overflow\n");
  EXPECT_EQ(status, kExitOverflow);
}

enum class Op { Add, Sub, Mul, Narrow };

// The operands are 64 bits wide for Narrow rows such as 1 << 40. Narrow ignores b, and result
// counts only where overflows is false.
struct ArithmeticCase {
  Op op;
  int64_t a, b;
  bool overflows;
  int16_t result;
};

int16_t Apply(const ArithmeticCase& c) {
  switch (c.op) {
    case Op::Add: return Add16(static_cast<int32_t>(c.a), static_cast<int32_t>(c.b));
    case Op::Sub: return Sub16(static_cast<int32_t>(c.a), static_cast<int32_t>(c.b));
    case Op::Mul: return Mul16(static_cast<int32_t>(c.a), static_cast<int32_t>(c.b));
    case Op::Narrow: return To16(c.a);
  }
  return 0;
}

TEST(Arithmetic16, ResultsOutsideTheSignedRangeStopWithOverflow) {
  // The rows crowd the limits: 181 * 181 is 32761 and fits, 182 * 181 is 32942 and does not. 65536
  // * 65536 is 2^32, which would wrap to 0 if the product were kept in 32 bits.
  const ArithmeticCase cases[] = {
      {Op::Add, 32766, 1, false, 32767},
      {Op::Add, 32767, 1, true, 0},
      {Op::Add, -32768, -1, true, 0},
      {Op::Add, 3, -6, false, -3},
      {Op::Sub, -32767, 1, false, -32768},
      {Op::Sub, -32768, 1, true, 0},
      {Op::Sub, 0, -32768, true, 0},
      {Op::Mul, 181, 181, false, 32761},
      {Op::Mul, 182, 181, true, 0},
      {Op::Mul, -128, 256, false, -32768},
      {Op::Mul, -1, -32768, true, 0},
      {Op::Mul, 65536, 65536, true, 0},
      {Op::Narrow, -32768, 0, false, -32768},
      {Op::Narrow, 40000, 0, true, 0},
      {Op::Narrow, int64_t{1} << 40, 0, true, 0},
  };
  for (const auto& c : cases) {
    testing::internal::CaptureStderr();
    bool stopped = false;
    int16_t result = 0;
    try {
      result = Apply(c);
    } catch (const host::ProgramEnd& end) { stopped = end.status == kExitOverflow; }
    // Ends the capture on every pass, since GoogleTest allows only one stderr capture at a time.
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(stopped, c.overflows) << c.a << " op" << static_cast<int>(c.op) << " " << c.b;
    if (!c.overflows) { EXPECT_EQ(result, c.result) << c.a << " op" << static_cast<int>(c.op) << " " << c.b; }
  }
}

}  // namespace
