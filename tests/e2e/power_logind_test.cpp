// The power-off asked of systemd-logind itself: a mock logind (python3-dbusmock's template) on a
// private bus of the test's own stands in for the system bus, so nothing is ever switched off.
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gtk/gtk_services.h"
#include "tests/e2e/private_bus.h"

namespace {

constexpr char kLogind[] = "org.freedesktop.login1";
constexpr char kLogindPath[] = "/org/freedesktop/login1";

class LogindPowerTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(bus_.ready()); }

  // The PowerOff calls the mock received, each as its argument.
  std::vector<bool> PowerOffCalls() {
    std::vector<bool> calls;
    GVariant* r = bus_.CallMock(kLogind, kLogindPath, "GetCalls", nullptr);
    if (!r) return calls;
    GVariantIter* iter = nullptr;
    g_variant_get(r, "(a(tsav))", &iter);
    guint64 when = 0;
    const char* method = nullptr;
    GVariantIter* args = nullptr;
    while (g_variant_iter_loop(iter, "(t&sav)", &when, &method, &args)) {
      if (std::string(method) != "PowerOff") continue;
      GVariant* arg = nullptr;
      bool interactive = true;
      if (g_variant_iter_next(args, "v", &arg)) {
        interactive = g_variant_get_boolean(arg);
        g_variant_unref(arg);
      }
      calls.push_back(interactive);
    }
    g_variant_iter_free(iter);
    g_variant_unref(r);
    return calls;
  }

  e2e::PrivateBus bus_;
};

TEST_F(LogindPowerTest, AsksLogindOnceWithoutQuestionsAndTellsARefusalOrNoLogind) {
  platform::gtk::LogindPower power(bus_.address());
  // No logind on the bus: the request cannot be made, and says so.
  EXPECT_FALSE(power.PowerOff());

  auto logind =
      bus_.StartMock(kLogind, {"--template", "logind", "--system"}, "DBUS_SYSTEM_BUS_ADDRESS");
  EXPECT_TRUE(power.PowerOff());
  EXPECT_EQ(PowerOffCalls(), std::vector<bool>{false}) << "once, interactive off";

  // logind refuses (as its policy may): told, not taken for done.
  GVariant* added =
      bus_.CallMock(kLogind, kLogindPath, "AddMethod",
                    g_variant_new("(sssss)", "org.freedesktop.login1.Manager", "PowerOff", "b", "",
                                  "raise dbus.exceptions.DBusException('not allowed', "
                                  "name='org.freedesktop.DBus.Error.AccessDenied')"));
  ASSERT_NE(added, nullptr);
  g_variant_unref(added);
  EXPECT_FALSE(power.PowerOff());
}

}  // namespace
