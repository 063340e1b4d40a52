// The headless machine's virtual clock: retraces, sleeps, scripted keys and the limits on a run.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <thread>

#include "platform/headless/headless_machine.h"
#include "platform/run/quit_signal.h"

namespace platform {
namespace {

// Checks the virtual clock with exact tick counts: 1000 ticks to a retrace and 70086 to a second.
// Time moves only when a test calls AdvanceTo, WaitRetraceStart or SleepOrKey, so the results
// don't depend on the speed of the host. Scripted keys built here go in through the machine's
// constructor, become due as the clock reaches their retrace, and are read with PollKey. A retrace
// limit or an exhausted script ends a run with RunLimitReached, while a quit request stops waits
// from moving the clock.
ScriptedKey Key(int64_t retrace, const std::string& name) {
  ScriptedKey key;
  EXPECT_TRUE(KeyFromName(name, &key)) << name;
  key.retrace = retrace;
  return key;
}

TEST(HeadlessClock, RetraceIsShortAndAtEveryThousandTicks) {
  HeadlessMachine m(HostOptions{});
  struct Case {
    int64_t ticks;
    bool inRetrace;
  } cases[] = {{0, true}, {59, true}, {60, false}, {999, false}, {1000, true}, {1059, true}, {1060, false}};
  // One machine serves all the cases, so the table's ticks have to rise.
  for (const Case& c : cases) {
    m.AdvanceTo(c.ticks);
    EXPECT_EQ(m.InRetrace(), c.inRetrace) << c.ticks;
  }
}

TEST(HeadlessClock, WaitGoesToTheStartOfTheNextRetrace) {
  struct Case {
    int64_t from, to;
  } cases[] = {
      {0, 1000},                                  // at a retrace's start: the next one, not this one
      {30, 1000},                                 // during a retrace
      {999, 1000}, {1000, 2000}, {35043, 36000},  // after half a second's sleep
  };
  // A fresh machine for each case: the first wait already leaves the clock at 1000, past the next
  // case's start at 30.
  for (const Case& c : cases) {
    HeadlessMachine m(HostOptions{});
    m.AdvanceTo(c.from);
    m.WaitRetraceStart();
    EXPECT_EQ(m.Ticks(), c.to) << "from " << c.from;
    EXPECT_TRUE(m.InRetrace());
  }
}

TEST(HeadlessClock, SleepWithoutKeysTakesTheWholeTime) {
  HeadlessMachine m(HostOptions{});
  m.SleepOrKey(1.0);
  EXPECT_EQ(m.Ticks(), 70086);
  m.SleepOrKey(0.5);
  EXPECT_EQ(m.Ticks(), 70086 + 35043);
  // The two sleeps end at 105129, inside retrace 106's lead-up, so the wait adds 871 ticks.
  m.WaitRetraceStart();
  EXPECT_EQ(m.Ticks(), 106000);
  EXPECT_EQ(m.Retraces(), 106);
}

TEST(HeadlessClock, SleepEndsAtTheNextScriptedKeyWhichStaysQueued) {
  HeadlessMachine m(HostOptions{}, {Key(5, "a"), Key(200, "b")});
  m.SleepOrKey(1.0);  // 70086 ticks, but the key at retrace 5 comes first
  EXPECT_EQ(m.Ticks(), 5000);
  m.SleepOrKey(1.0);  // a key is already waiting: no time passes
  EXPECT_EQ(m.Ticks(), 5000);
  EXPECT_EQ(m.PollKey(), "a");
  EXPECT_EQ(m.PollKey(), std::nullopt);
  m.SleepOrKey(0);  // no limit: straight to the next key
  EXPECT_EQ(m.Ticks(), 200000);
  EXPECT_EQ(m.PollKey(), "b");
}

TEST(HeadlessClock, KeysEnterTheQueueExactlyAtTheirRetrace) {
  HeadlessMachine m(HostOptions{}, {Key(0, "x"), Key(2, "y"), Key(2, "z")});
  EXPECT_EQ(m.PollKey(), "x");  // retrace 0 is now
  m.AdvanceTo(1999);
  EXPECT_EQ(m.PollKey(), std::nullopt);
  m.AdvanceTo(2000);
  EXPECT_EQ(m.PollKey(), "y");
  EXPECT_EQ(m.PollKey(), "z");
}

TEST(HeadlessClock, WaitingForAKeyTheScriptNeverSendsEndsTheRun) {
  HeadlessMachine m(HostOptions{}, {Key(1, "a")});
  m.SleepOrKey(0);
  // The only key has to be taken first. Left in the queue, it would make the later sleeps return
  // at once.
  ASSERT_EQ(m.PollKey(), "a");
  m.SleepOrKey(0.25);  // a timed sleep still runs out normally
  try {
    m.SleepOrKey(0);
    // FAIL returns from the test and throws nothing, so the handler below can't swallow it.
    FAIL() << "expected the run to end";
  } catch (const RunLimitReached& limit) {
    EXPECT_EQ(limit.status, kExitRunLimit);
    EXPECT_NE(limit.reason.find("no more keys"), std::string::npos) << limit.reason;
  }
  // A quarter of a second is 17521.5 ticks, counted as 17522. The endless wait that threw added
  // nothing.
  EXPECT_EQ(m.Ticks(), 1000 + 17522);
}

TEST(HeadlessClock, MaxRetracesEndsTheRunAtThatRetrace) {
  HostOptions options;
  options.maxRetraces = 3;
  struct Case {
    const char* how;
    void (*step)(HeadlessMachine&);
  } cases[] = {
      {"waits", [](HeadlessMachine& m) { m.WaitRetraceStart(); }},
      {"sleeps", [](HeadlessMachine& m) { m.SleepOrKey(0.01); }},
      {"long sleep", [](HeadlessMachine& m) { m.SleepOrKey(3600); }},
  };
  for (const Case& c : cases) {
    // The key lies far beyond the limit, so it can't cut the long sleep short before retrace 3.
    // The machine is declared outside the try block so that its clock can still be read after the
    // throw.
    HeadlessMachine m(options, {Key(1000, "a")});
    try {
      for (int i = 0; i < 1000; ++i) c.step(m);
      ADD_FAILURE() << c.how << ": the run did not end";
    } catch (const RunLimitReached& limit) {
      EXPECT_EQ(limit.status, kExitRunLimit) << c.how;
      EXPECT_EQ(limit.reason, "stopped at retrace 3 (--max-retraces)") << c.how;
      // The clock stops on the limit, not where the step would have ended. Sleeps of about 701
      // ticks would pass from 2804 to 3505, yet the run ends at 3000.
      EXPECT_EQ(m.Ticks(), 3000) << c.how;
    }
  }
}

TEST(HeadlessClock, AQuitRequestMakesWaitsFree) {
  struct Case {
    const char* how;
    void (*ask)(HeadlessMachine&);
  } cases[] = {
      {"RequestQuit", [](HeadlessMachine& m) { m.RequestQuit(); }},
      {"SIGINT", [](HeadlessMachine&) { std::raise(SIGINT); }},
      {"SIGHUP", [](HeadlessMachine&) { std::raise(SIGHUP); }},
  };
  InstallQuitSignals();
  for (const Case& c : cases) {
    ClearQuitSignal();
    HeadlessMachine m(HostOptions{});
    m.AdvanceTo(500);
    EXPECT_FALSE(m.QuitRequested());
    c.ask(m);
    EXPECT_TRUE(m.QuitRequested()) << c.how;
    m.WaitRetraceStart();
    m.SleepOrKey(2.0);
    m.SleepOrKey(0);  // no keys left, yet no end-of-script stop: the program is ending anyway
    EXPECT_EQ(m.Ticks(), 500) << c.how;
  }
  ClearQuitSignal();
}

// A logout's signals come together and are one request, carried out in order; a signal well
// after the first means the program is not answering, and ends it at once.
TEST(HeadlessClock, SignalsTogetherAreOneRequestAndALaterOneEndsAtOnce) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        InstallQuitSignals();
        ClearQuitSignal();
        std::raise(SIGHUP);
        std::raise(SIGTERM);
        std::raise(SIGINT);
        if (!QuitSignalled()) std::_Exit(3);
        std::this_thread::sleep_for(std::chrono::milliseconds(1200));
        std::raise(SIGTERM);
        std::_Exit(0);
      },
      testing::KilledBySignal(SIGTERM), "");
}

// A hundredth is 700.86 ticks, so 700 still shows the old time and 701 the next. Past midnight a
// day is taken off: 86399.99 + 2 s is 86401.99, which reads 1.99.
TEST(HeadlessClock, TimeOfDayCountsWholeHundredthsAndWrapsAtMidnight) {
  struct Case {
    double start;
    int64_t ticks;
    double expected;
  } cases[] = {
      {12 * 3600.0, 0, 43200.0},    {12 * 3600.0, 700, 43200.0},  // 0.00999 s: not yet a hundredth
      {12 * 3600.0, 701, 43200.01}, {12 * 3600.0, 35043, 43200.5}, {12 * 3600.0, 70086 * 10, 43210.0},
      {86399.99, 0, 86399.99},      {86399.99, 701, 0.0},  // midnight: back to 0
      {86399.99, 70086 * 2, 1.99},
  };
  for (const Case& c : cases) {
    HostOptions options;
    options.startTime = c.start;
    HeadlessMachine m(options);
    m.AdvanceTo(c.ticks);
    EXPECT_DOUBLE_EQ(m.TimeOfDay(), c.expected) << c.start << " + " << c.ticks << " ticks";
  }
}

}  // namespace
}  // namespace platform
