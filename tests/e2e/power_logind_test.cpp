// The power-off asked of systemd-logind itself: a mock logind (python3-dbusmock's template) on a
// private bus of the test's own stands in for the system bus, so nothing is ever switched off.
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/gtk/gtk_services.h"
#include "tests/e2e/gtk_events.h"

namespace {

// A process started with its standard output readable; stopped when this goes.
class Child {
 public:
  Child(std::vector<std::string> argv, std::vector<std::string> env) {
    std::vector<char*> a, e;
    for (auto& s : argv) a.push_back(s.data());
    a.push_back(nullptr);
    for (auto& s : env) e.push_back(s.data());
    e.push_back(nullptr);
    GError* error = nullptr;
    started_ = g_spawn_async_with_pipes(nullptr, a.data(), e.data(), G_SPAWN_SEARCH_PATH, nullptr,
                                        nullptr, &pid_, nullptr, &out_, nullptr, &error);
    if (error) g_error_free(error);
  }
  ~Child() { Stop(); }
  void Stop() {
    if (!started_) return;
    kill(pid_, SIGTERM);
    g_spawn_close_pid(pid_);
    close(out_);
    started_ = false;
  }
  // The first line the process writes.
  std::string FirstLine() {
    std::string line;
    char c = 0;
    while (started_ && read(out_, &c, 1) == 1 && c != '\n') line += c;
    return line;
  }
  bool started() const { return started_; }

 private:
  GPid pid_ = 0;
  int out_ = -1;
  bool started_ = false;
};

class LogindPowerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(bus_.started());
    address_ = bus_.FirstLine();
    ASSERT_FALSE(address_.empty());
    GError* error = nullptr;
    connection_ = g_dbus_connection_new_for_address_sync(
        address_.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    ASSERT_NE(connection_, nullptr) << (error ? error->message : "");
  }
  void TearDown() override {
    if (connection_) g_object_unref(connection_);
  }
  // Starts the mock logind on the private bus and waits until it has its name.
  std::unique_ptr<Child> StartLogind() {
    auto mock = std::make_unique<Child>(
        std::vector<std::string>{"/usr/bin/python3", "-m", "dbusmock", "--template", "logind",
                                 "--system"},
        std::vector<std::string>{"DBUS_SYSTEM_BUS_ADDRESS=" + address_, "PATH=/usr/bin:/bin"});
    EXPECT_TRUE(mock->started());
    EXPECT_TRUE(e2e::PumpUntil([&] { return HasLogind(); }, 15000)) << "the mock logind";
    return mock;
  }
  bool HasLogind() {
    GVariant* r = g_dbus_connection_call_sync(
        connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "NameHasOwner", g_variant_new("(s)", "org.freedesktop.login1"), G_VARIANT_TYPE("(b)"),
        G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr);
    if (!r) return false;
    gboolean owned = FALSE;
    g_variant_get(r, "(b)", &owned);
    g_variant_unref(r);
    return owned;
  }
  GVariant* CallMock(const char* method, GVariant* args) {
    return g_dbus_connection_call_sync(connection_, "org.freedesktop.login1",
                                       "/org/freedesktop/login1", "org.freedesktop.DBus.Mock",
                                       method, args, nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr,
                                       nullptr);
  }
  // The PowerOff calls the mock received, each as its argument.
  std::vector<bool> PowerOffCalls() {
    std::vector<bool> calls;
    GVariant* r = CallMock("GetCalls", nullptr);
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

  Child bus_{{"dbus-daemon", "--session", "--nofork", "--print-address=1"}, {"PATH=/usr/bin:/bin"}};
  std::string address_;
  GDBusConnection* connection_ = nullptr;
};

TEST_F(LogindPowerTest, AsksLogindOnceWithoutQuestionsAndTellsARefusalOrNoLogind) {
  platform::gtk::LogindPower power(address_);
  // No logind on the bus: the request cannot be made, and says so.
  EXPECT_FALSE(power.PowerOff());

  auto logind = StartLogind();
  EXPECT_TRUE(power.PowerOff());
  EXPECT_EQ(PowerOffCalls(), std::vector<bool>{false}) << "once, interactive off";

  // logind refuses (as its policy may): told, not taken for done.
  GVariant* added = CallMock(
      "AddMethod", g_variant_new("(sssss)", "org.freedesktop.login1.Manager", "PowerOff", "b", "",
                                 "raise dbus.exceptions.DBusException('not allowed', "
                                 "name='org.freedesktop.DBus.Error.AccessDenied')"));
  ASSERT_NE(added, nullptr);
  g_variant_unref(added);
  EXPECT_FALSE(power.PowerOff());
}

}  // namespace
