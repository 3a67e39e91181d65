// The virtual clock of the fake platform keeps GLib's rules for timers: a timer never fires
// again inside its own tick (a box's nested loop in a tick fires the other timers only), and a
// timer whose time passed while it could not fire fires once, then keeps its interval.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/fake/fake_platform.h"

namespace {

TEST(FakeScheduler, ATimerNeverFiresInsideItsOwnTick) {
  fake::Scheduler s;
  std::vector<std::string> fired;
  bool boxed = false;
  s.AddTimer(60, [&] {
    fired.push_back("a" + std::to_string(s.now()));
    if (boxed) return;
    boxed = true;
    s.Advance(300);  // a box's nested loop, 300 ms long
  });
  s.AddTimer(100, [&] { fired.push_back("b" + std::to_string(s.now())); });
  s.Advance(500);
  EXPECT_EQ(fired, (std::vector<std::string>{"a60", "b100", "b200", "b300", "a360", "b400", "a420",
                                             "a480", "b500"}));
}

TEST(FakeScheduler, TimeThatPassedWithoutFiringFiresATimerOnce) {
  fake::Scheduler s;
  std::vector<std::int64_t> fired;
  s.AddTimer(60, [&] { fired.push_back(s.now()); });
  s.Skip(200);  // a plain sleep: the loop runs nothing
  s.Advance(100);
  EXPECT_EQ(fired, (std::vector<std::int64_t>{200, 260}));
}

}  // namespace
