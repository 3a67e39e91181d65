// The desktop's idle time asked over D-Bus: mock desktops (python3-dbusmock) on a private bus of
// the test's own stand in for the session bus.
#include "platform/gtk/idle_monitor.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tests/e2e/private_bus.h"

namespace {

// Where a mock desktop's idle-time method sits on the bus, and the D-Bus signature of its answer.
struct Desktop {
  const char* name;
  const char* path;
  const char* interface;
  const char* method;
  const char* answer_type;
};
// Answers with "t", an unsigned 64-bit number.
constexpr Desktop kGnome{"org.gnome.Mutter.IdleMonitor", "/org/gnome/Mutter/IdleMonitor/Core",
                         "org.gnome.Mutter.IdleMonitor", "GetIdletime", "t"};
// Answers with "u", an unsigned 32-bit number.
constexpr Desktop kScreenSaver{"org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver",
                               "org.freedesktop.ScreenSaver", "GetSessionIdleTime", "u"};

class DesktopIdleMonitorTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(bus_.ready()); }

  // Starts a mock desktop service whose idle time answers with `code` (dbusmock's Python).
  std::unique_ptr<e2e::Child> StartDesktop(const Desktop& d, const std::string& code) {
    auto mock = bus_.StartMock(d.name, {d.name, d.path, d.interface}, "DBUS_SESSION_BUS_ADDRESS");
    // The empty interface puts the method on the mock's main interface, and the empty input
    // signature means it takes no arguments; the Python in code computes its return value.
    GVariant* added =
        bus_.CallMock(d.name, d.path, "AddMethod",
                      g_variant_new("(sssss)", "", d.method, "", d.answer_type, code.c_str()));
    EXPECT_NE(added, nullptr);
    // A null reply has already failed the check above; a real one is released here.
    if (added) g_variant_unref(added);
    return mock;
  }

  e2e::PrivateBus bus_;
};

TEST_F(DesktopIdleMonitorTest, AsksGnomeFirstThenTheScreenSaverAndSaysNothingWithoutEither) {
  platform::gtk::DesktopIdleMonitor monitor(bus_.address());
  // Neither name has an owner yet, so there is no answer rather than zero.
  EXPECT_EQ(monitor.IdleMs(), std::nullopt) << "no desktop on the bus";

  auto screensaver = StartDesktop(kScreenSaver, "ret = 4000");
  EXPECT_EQ(monitor.IdleMs(), std::optional<std::int64_t>(4000));

  // Both desktops now answer, and GNOME's 65000 wins over the screensaver's 4000.
  auto gnome = StartDesktop(kGnome, "ret = 65000");
  EXPECT_EQ(monitor.IdleMs(), std::optional<std::int64_t>(65000)) << "GNOME's monitor first";

  gnome->Stop();
  // Stopping the mock does not drop its name at once, so this waits up to 10000 ms until the bus
  // no longer lists an owner for GNOME's name.
  ASSERT_TRUE(e2e::PumpUntil([&] { return !bus_.HasOwner(kGnome.name); }, 10000));
  EXPECT_EQ(monitor.IdleMs(), std::optional<std::int64_t>(4000)) << "GNOME gone";
}

TEST_F(DesktopIdleMonitorTest, ARefusalOrAnAnswerOfAnotherShapeCountsAsNoAnswer) {
  platform::gtk::DesktopIdleMonitor monitor(bus_.address());
  auto refusing = StartDesktop(
      kGnome,
      "raise dbus.exceptions.DBusException('no', name='org.freedesktop.DBus.Error.Failed')");
  EXPECT_EQ(monitor.IdleMs(), std::nullopt);

  // The refusing GNOME mock stays on the bus, and the screensaver mock answers a string, so
  // neither desktop gives a usable answer.
  Desktop text_answer = kScreenSaver;
  text_answer.answer_type = "s";
  auto odd = StartDesktop(text_answer, "ret = 'idle'");
  EXPECT_EQ(monitor.IdleMs(), std::nullopt);
}

}  // namespace
