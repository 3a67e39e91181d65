// The member's conveniences on the real backend, driven as the member drives them: function keys
// pressed on the X server (XTest) type the template texts into a text area inside a frame, and
// the page never sees those keys, while the clipboard keeps what it held, and while an input
// method composes in the text area its keys are the input method's alone; the template button
// starts the real Quillet, which is typed into and saves, and the running browser's button
// follows within a second; Config.txt carries the panels, the tab lock and the options over a
// real quit and start; the add-in strip shows the shipped add-ins, and a click of the pointer on
// the Quillet picture starts the program.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <httplib.h>
#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/mirabo_harness.h"
#include "tests/e2e/picture_files.h"
#include "tests/support/folders.h"
#include "text/teikei.h"

// Last: Xlib's macros (None, Bool, Status, ...) would clash with the names of the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <gdk/gdkx.h>

#include "tests/support/x11_windows.h"

namespace mirabo::e2e {
namespace {

namespace fs = std::filesystem;
using platform::gtk::RealPlatform;

// The source tree, for the add-ins the program folder ships.
const fs::path kSourceRoot = testing_support::SourceRoot();

const std::string kEditorTitle = "定型文エディター for Mirabo Version 1.1";

// The X server as the member's keyboard and mouse: real key and button events through XTest,
// which the server delivers to the window with the input focus or under the pointer, and the
// top-level windows of every program on the display.
class XServer {
 public:
  XServer() : x_(XOpenDisplay(nullptr)) {}
  ~XServer() {
    if (x_) XCloseDisplay(x_);
  }
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  bool ok() const {
    int event, error, major, minor;
    return x_ && XTestQueryExtension(x_, &event, &error, &major, &minor);
  }

  // Gives a window the keyboard focus, as a window manager would when the member picks it.
  void Focus(Window w) {
    XRaiseWindow(x_, w);
    XSetInputFocus(x_, w, RevertToPointerRoot, CurrentTime);
    XSync(x_, False);
  }

  // Presses and releases a key, with modifier keys held down around it.
  void Key(KeySym sym, const std::vector<KeySym>& held = {}) {
    for (KeySym m : held) XTestFakeKeyEvent(x_, XKeysymToKeycode(x_, m), True, 0);
    KeyCode code = XKeysymToKeycode(x_, sym);
    XTestFakeKeyEvent(x_, code, True, 0);
    XTestFakeKeyEvent(x_, code, False, 0);
    for (auto m = held.rbegin(); m != held.rend(); ++m)
      XTestFakeKeyEvent(x_, XKeysymToKeycode(x_, *m), False, 0);
    XSync(x_, False);
  }
  // Lower-case letters and digits, key by key.
  void Type(const std::string& ascii) {
    for (char c : ascii) Key(static_cast<KeySym>(static_cast<unsigned char>(c)));
  }

  void MovePointer(int x, int y) {
    XTestFakeMotionEvent(x_, -1, x, y, 0);
    XSync(x_, False);
  }
  // The left button pressed and released where the pointer is.
  void Click() {
    XTestFakeButtonEvent(x_, 1, True, 0);
    XTestFakeButtonEvent(x_, 1, False, 0);
    XSync(x_, False);
  }

  // The shown top-level window with this title (UTF-8), 0 when there is none.
  Window Find(const std::string& title) { return testing_support::FindWindow(x_, title); }
  // Waits (without a GLib loop: the window is another program's) for a window by its title.
  Window WaitFor(const std::string& title, int ms = 15000) {
    Window found = 0;
    testing_support::PollUntil([&] { return (found = Find(title)) != 0; }, ms);
    return found;
  }

  // Waits until no window has this title any more.
  bool WaitGone(const std::string& title, int ms = 5000) {
    return testing_support::PollUntil([&] { return !Find(title); }, ms);
  }

  // Where the pointer is on the screen.
  std::pair<int, int> Pointer() {
    Window root, child;
    int x = 0, y = 0, wx, wy;
    unsigned mask;
    XQueryPointer(x_, DefaultRootWindow(x_), &root, &child, &x, &y, &wx, &wy, &mask);
    return {x, y};
  }

  // The process that made a window (GTK names it in _NET_WM_PID); -1 when unknown.
  pid_t PidOf(Window w) {
    Atom prop = XInternAtom(x_, "_NET_WM_PID", False);
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    pid_t pid = -1;
    if (XGetWindowProperty(x_, w, prop, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                           &data) == Success &&
        data) {
      if (count == 1) pid = static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data));
      XFree(data);
    }
    return pid;
  }

  // Where a point of a window is on the screen.
  std::pair<int, int> ScreenPoint(Window w, int x, int y) {
    int sx = 0, sy = 0;
    Window child;
    XTranslateCoordinates(x_, w, DefaultRootWindow(x_), x, y, &sx, &sy, &child);
    return {sx, sy};
  }

 private:
  Display* x_;
};

// A process's command line, argument by argument.
std::vector<std::string> CommandLine(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
  std::vector<std::string> args;
  std::string arg;
  while (std::getline(in, arg, '\0')) args.push_back(arg);
  return args;
}

// Whether a process still runs (one that has ended but is not reaped yet does not).
bool Running(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat;
  if (!std::getline(in, stat)) return false;
  std::size_t close = stat.rfind(')');
  return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] != 'Z';
}

// The pixels of a picture as RGB bytes, row by row.
std::string RgbPixels(GdkPixbuf* p) {
  std::string out;
  const int channels = gdk_pixbuf_get_n_channels(p), stride = gdk_pixbuf_get_rowstride(p);
  const guchar* pixels = gdk_pixbuf_read_pixels(p);
  for (int y = 0; y < gdk_pixbuf_get_height(p); ++y)
    for (int x = 0; x < gdk_pixbuf_get_width(p); ++x)
      out.append(reinterpret_cast<const char*>(pixels + y * stride + x * channels), 3);
  return out;
}

// A guestbook page of our own on a loopback port: a text area inside a frame, and in both the
// top document and the frame a script that notes every key-down the page sees.
class GuestbookServer {
 public:
  GuestbookServer() {
    const std::string logger =
        "<script>window.keys = []; addEventListener('keydown', function (e) {"
        " keys.push(e.key); }, true);</script>";
    server_.Get("/", [logger](const httplib::Request&, httplib::Response& res) {
      res.set_content(
          "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>ゲストブック"
          "</title>" +
              logger +
              "</head><body><h1>ゲストブック</h1>"
              "<iframe name=\"book\" src=\"/write.html\" width=\"600\" height=\"260\">"
              "</iframe></body></html>",
          "text/html; charset=utf-8");
    });
    server_.Get("/write.html", [logger](const httplib::Request&, httplib::Response& res) {
      res.set_content("<!DOCTYPE html><html><head><meta charset=\"utf-8\">" + logger +
                          "</head><body><form><textarea id=\"message\" name=\"message\" rows=\"8\""
                          " cols=\"60\"></textarea></form></body></html>",
                      "text/html; charset=utf-8");
    });
    // Every answer closes its connection, so the server stops at once when the test ends.
    server_.set_keep_alive_max_count(1);
    port_ = server_.bind_to_any_port("127.0.0.1");
    if (port_ > 0) thread_ = std::thread([this] { server_.listen_after_bind(); });
  }
  ~GuestbookServer() {
    server_.stop();
    if (thread_.joinable()) thread_.join();
  }
  int port() const { return port_; }
  std::string Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }

 private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = -1;
};

// What the text area in the guestbook's frame holds, and the keys each document saw.
constexpr const char kTextArea[] = "frames[0].document.getElementById('message').value";
constexpr const char kFrameKeys[] = "JSON.stringify(frames[0].keys)";
constexpr const char kTopKeys[] = "JSON.stringify(window.keys)";

class TemplatesE2eTest : public MiraboE2eTest {
 protected:
  void SetUp() override {
    MiraboE2eTest::SetUp();
    ASSERT_TRUE(xserver.ok()) << "the X server has no XTest";
    pointer_was_ = xserver.Pointer();
  }
  void TearDown() override {
    // Programs the browser started and the test could not close.
    for (pid_t p : started)
      if (p > 0 && Running(p)) kill(p, SIGKILL);
    // The pointer goes back where it was, out of the way of the tests that follow.
    if (xserver.ok()) xserver.MovePointer(pointer_was_.first, pointer_was_.second);
    MiraboE2eTest::TearDown();
  }

  // The program folder as the run command prepares it: the shipped add-ins, and the template
  // editor from this build in its add-in folder.
  void InstallAddIns() {
    fs::copy(kSourceRoot / "assets" / "AddIn", "AddIn", fs::copy_options::recursive);
    fs::copy_file(QUILLET_BINARY, "AddIn/006Quillet/Quillet");
  }

  // Builds the program with the given shell (the recording one, or the desktop's) and waits for
  // the start-up tick (the settings are read there) and the home tab at the homepage. shown runs
  // once the main window's widgets are made, before the loop runs.
  void StartWith(platform::Shell& given, const std::function<void()>& shown = {}) {
    real = std::make_unique<RealPlatform>(platform::gtk::GivenServices{given, power});
    answerer = std::make_unique<BoxAnswerer>(real->dialogs());
    program = std::make_unique<Program>(real->platform(), text::LoadHosts());
    Main().Show();
    if (shown) shown();
    ASSERT_TRUE(PumpUntil([&] {
      return !Main().InitTimer && ShowsHomepage(TMain::kHomeSlot, "taro");
    })) << Location(TMain::kHomeSlot);
  }
  // The program closed and gone, with its platform.
  void Dispose() {
    answerer.reset();
    program.reset();
    real.reset();
  }

  // The picture of the add-in button with this hint (UTF-8); nullptr when there is none.
  ui::Image* AddInImage(const std::string& hint) {
    for (ui::Panel* button : Main().addin_strip().Buttons()) {
      auto* image = static_cast<ui::Image*>(button->children()[0].get());
      if (U(image->hint()) == hint) return image;
    }
    return nullptr;
  }

  // Starts the program with taro's ID, opens the guestbook in a tab of its own and clicks into
  // its text area: the window has the keyboard, the page the focus. The tab's slot; -1 when
  // any of it failed.
  int StartInTheGuestbook(const GuestbookServer& book) {
    SaveId("taro");
    StartWith(shell);
    const int slot = Main().OpenTab(book.Url("/"), true, "DoNewTabExecute");
    EXPECT_TRUE(PumpUntil([&] { return Shows(slot, "/") && EvalIn(slot, kFrameKeys) == "[]"; }))
        << Location(slot);
    EXPECT_EQ(Main().ActiveBrowser(), Slot(slot));
    EXPECT_TRUE(FocusMainWindow());
    gtk_widget_grab_focus(GTK_WIDGET(ViewOf(*Slot(slot))));
    EXPECT_EQ(EvalIn(slot, "frames[0].document.getElementById('message').focus(); 'ok'"), "ok");
    EXPECT_TRUE(PumpUntil([&] {
      return EvalIn(slot,
                    "frames[0].document.hasFocus() + '|' +"
                    " frames[0].document.activeElement.id") == "true|message";
    }));
    return HasFailure() ? -1 : slot;
  }

  // The main window in front with the keyboard focus, as the member has it after clicking it.
  bool FocusMainWindow() {
    GtkWindow* window = GTK_WINDOW(W(Main()));
    if (!PumpUntil([&] { return gtk_widget_get_mapped(GTK_WIDGET(window)); })) return false;
    gtk_window_present(window);
    xserver.Focus(gdk_x11_window_get_xid(gtk_widget_get_window(GTK_WIDGET(window))));
    return PumpUntil([&] { return gtk_window_is_active(window); });
  }

  // Moves the pointer onto a widget that has a window of its own, 10 pixels in from its corner,
  // as the member points at it; whether GDK sees the pointer there.
  bool PointAt(GtkWidget* widget) {
    GdkWindow* window = gtk_widget_get_window(widget);
    int x = 0, y = 0;
    gdk_window_get_origin(window, &x, &y);
    xserver.MovePointer(x + 10, y + 10);
    GdkDevice* pointer =
        gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default()));
    return PumpUntil(
        [&] { return gdk_device_get_window_at_position(pointer, nullptr, nullptr) == window; });
  }

  // The caption of a button as its label shows it.
  std::string ButtonLabel(const ui::Control& button) {
    std::vector<std::string> labels;
    CollectLabels(W(button), labels);
    return labels.empty() ? "" : labels[0];
  }

  XServer xserver;
  std::vector<pid_t> started;

 private:
  std::pair<int, int> pointer_was_{0, 0};
};

// --- the template keys -------------------------------------------------------------------

struct Clock {
  std::tm tm;
  int seconds() const { return tm.tm_hour * 3600 + tm.tm_min * 60 + tm.tm_sec; }
};
Clock Now() {
  std::time_t t = std::time(nullptr);
  Clock c{};
  localtime_r(&t, &c.tm);
  return c;
}

TEST_F(TemplatesE2eTest, FunctionKeysTypeTheTemplatesIntoTheFramedTextAreaAndThePageNeverSeesThem) {
  GuestbookServer book;
  ASSERT_GT(book.port(), 0);
  const int slot = StartInTheGuestbook(book);
  ASSERT_EQ(slot, 2);

  // What the member had on the clipboard.
  GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
  const std::string copied = "コピーした文 copied";
  gtk_clipboard_set_text(clipboard, copied.c_str(), -1);

  // A plain key reaches the page, and so the page's log can see keys.
  const Clock before = Now();
  xserver.Type("a");
  ASSERT_TRUE(PumpUntil([&] { return EvalIn(slot, kTextArea) == "a"; })) << EvalIn(slot, kTextArea);
  // The date, the time and the F11 text, then a line break, and one more plain key.
  const std::regex date_time(
      "a(\\d{4})年(\\d{1,2})月(\\d{1,2})日（(\\d{1,2})時(\\d{1,2})分(\\d{1,2})秒）---\nb");
  struct Step {
    KeySym key;
    const char* typed_so_far;  // a regular expression
  } steps[] = {
      {XK_F1, "a\\d{4}年\\d{1,2}月\\d{1,2}日"},
      {XK_F2, "a\\d{4}年\\d{1,2}月\\d{1,2}日（\\d{1,2}時\\d{1,2}分\\d{1,2}秒）"},
      {XK_F11, "a\\d{4}年\\d{1,2}月\\d{1,2}日（\\d{1,2}時\\d{1,2}分\\d{1,2}秒）---"},
      {XK_Return, "a\\d{4}年\\d{1,2}月\\d{1,2}日（\\d{1,2}時\\d{1,2}分\\d{1,2}秒）---\n"},
      {'b', "a\\d{4}年\\d{1,2}月\\d{1,2}日（\\d{1,2}時\\d{1,2}分\\d{1,2}秒）---\nb"},
  };
  for (const Step& s : steps) {
    xserver.Key(s.key);
    const std::regex so_far(s.typed_so_far);
    EXPECT_TRUE(PumpUntil([&] { return std::regex_match(EvalIn(slot, kTextArea), so_far); }))
        << XKeysymToString(s.key) << ": " << EvalIn(slot, kTextArea);
  }
  const Clock after = Now();
  const std::string typed = EvalIn(slot, kTextArea);
  std::smatch m;
  ASSERT_TRUE(std::regex_match(typed, m, date_time)) << typed;

  // The date and the time are the local clock's, while the keys were pressed.
  auto date_of = [](const Clock& c) {
    return std::to_string(c.tm.tm_year + 1900) + "/" + std::to_string(c.tm.tm_mon + 1) + "/" +
           std::to_string(c.tm.tm_mday);
  };
  const std::string date = m[1].str() + "/" + m[2].str() + "/" + m[3].str();
  EXPECT_TRUE(date == date_of(before) || date == date_of(after)) << date;
  const int hour = std::stoi(m[4].str()), minute = std::stoi(m[5].str()),
            second = std::stoi(m[6].str());
  EXPECT_LT(hour, 24);
  EXPECT_LT(minute, 60);
  EXPECT_LT(second, 61);
  const int at = hour * 3600 + minute * 60 + second;
  if (before.seconds() <= after.seconds())
    EXPECT_TRUE(before.seconds() <= at && at <= after.seconds())
        << at << " not within " << before.seconds() << ".." << after.seconds();
  else  // midnight came meanwhile
    EXPECT_TRUE(at >= before.seconds() || at <= after.seconds()) << at;

  // The page saw the plain keys only: F1, F2, F11 and Enter went no further than the browser.
  EXPECT_EQ(EvalIn(slot, kFrameKeys), "[\"a\",\"b\"]");
  EXPECT_EQ(EvalIn(slot, kTopKeys), "[]");

  // The clipboard holds what the member copied.
  gchar* text = gtk_clipboard_wait_for_text(clipboard);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(std::string(text), copied);
  g_free(text);

  // A picture on the clipboard stays too, and nothing else joins it.
  GdkPixbuf* picture = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 17, 11);
  guchar* px = gdk_pixbuf_get_pixels(picture);
  for (int y = 0; y < 11; ++y)
    for (int x = 0; x < 17; ++x) {
      guchar* p = px + y * gdk_pixbuf_get_rowstride(picture) + x * 3;
      p[0] = static_cast<guchar>(x * 15);
      p[1] = static_cast<guchar>(y * 23);
      p[2] = static_cast<guchar>((x * y) % 256);
    }
  gtk_clipboard_set_image(clipboard, picture);
  ASSERT_TRUE(gtk_clipboard_wait_is_image_available(clipboard));
  xserver.Key(XK_F2);
  const std::regex time_only("（\\d{1,2}時\\d{1,2}分\\d{1,2}秒）");
  EXPECT_TRUE(PumpUntil([&] {
    std::string now = EvalIn(slot, kTextArea);
    return now.rfind(typed, 0) == 0 && std::regex_match(now.substr(typed.size()), time_only);
  })) << EvalIn(slot, kTextArea);
  GdkPixbuf* held = gtk_clipboard_wait_for_image(clipboard);
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(gdk_pixbuf_get_width(held), 17);
  EXPECT_EQ(gdk_pixbuf_get_height(held), 11);
  EXPECT_EQ(RgbPixels(held), RgbPixels(picture));
  EXPECT_FALSE(gtk_clipboard_wait_is_text_available(clipboard));
  g_object_unref(held);
  g_object_unref(picture);
  EXPECT_EQ(EvalIn(slot, kFrameKeys), "[\"a\",\"b\"]");
  EXPECT_TRUE(answerer->seen.empty());
}

// --- keys during a composition ---------------------------------------------------------------

// The text the page's input method is composing (GTK's simple input method: Ctrl+Shift+U, then
// hex digits), empty when there is no composition.
std::string Preedit(WebKitWebView* view) {
  WebKitInputMethodContext* im = webkit_web_view_get_input_method_context(view);
  if (!im) return "(no input method)";
  gchar* text = nullptr;
  webkit_input_method_context_get_preedit(im, &text, nullptr, nullptr);
  std::string s = text ? text : "";
  g_free(text);
  return s;
}

// While the input method composes, Enter and F2 are its keys: Enter ends the composition with
// the composed character and no line break, and F2 inserts no template. Once it has ended, F2
// types its template and Enter its line break as before.
TEST_F(TemplatesE2eTest, KeysDuringACompositionInTheTextAreaBelongToTheInputMethod) {
  GuestbookServer book;
  ASSERT_GT(book.port(), 0);
  const int slot = StartInTheGuestbook(book);
  ASSERT_EQ(slot, 2);
  WebKitWebView* view = ViewOf(*Slot(slot));
  xserver.Type("a");
  ASSERT_TRUE(PumpUntil([&] { return EvalIn(slot, kTextArea) == "a"; })) << EvalIn(slot, kTextArea);

  // Ctrl+Shift+U and the code of あ: a composition is in progress.
  xserver.Key(XK_u, {XK_Control_L, XK_Shift_L});
  xserver.Type("3042");
  ASSERT_TRUE(PumpUntil([&] { return Preedit(view) == "u3042"; })) << Preedit(view);
  // F2 and Enter go to the input method: Enter ends the composition.
  xserver.Key(XK_F2);
  xserver.Key(XK_Return);
  EXPECT_TRUE(PumpUntil([&] { return EvalIn(slot, kTextArea) == "aあ" && Preedit(view).empty(); }))
      << EvalIn(slot, kTextArea) << " composing " << Preedit(view);

  // The composition has ended: F2 and Enter are the program's again.
  xserver.Key(XK_F2);
  xserver.Key(XK_Return);
  xserver.Type("b");
  const std::regex after("aあ（\\d{1,2}時\\d{1,2}分\\d{1,2}秒）\nb");
  EXPECT_TRUE(PumpUntil([&] { return std::regex_match(EvalIn(slot, kTextArea), after); }))
      << EvalIn(slot, kTextArea);
  // A second composition ended with space leaves its character too.
  xserver.Key(XK_u, {XK_Control_L, XK_Shift_L});
  xserver.Type("3044");
  xserver.Key(XK_space);
  EXPECT_TRUE(PumpUntil([&] {
    const std::string now = EvalIn(slot, kTextArea);
    return now.size() > 3 && now.substr(now.size() - 4) == "bい";
  })) << EvalIn(slot, kTextArea);
  EXPECT_TRUE(answerer->seen.empty());
}

// --- Quillet from the template button ------------------------------------------------------

TEST_F(TemplatesE2eTest, QuilletFromTheF5ButtonSavesTheF11TextAndTheRunningBrowserFollows) {
  InstallAddIns();
  SaveId("taro");
  platform::gtk::DesktopShell desktop;
  StartWith(desktop);
  ui::Button& f5 = *Main().TeikeiButtons[4];
  ASSERT_EQ(U(f5.caption()), "---");
  ASSERT_EQ(ButtonLabel(f5), "---");
  // A template editor of an earlier test may still be going away.
  ASSERT_TRUE(xserver.WaitGone(kEditorTitle)) << "a template editor is already up";

  // The editor's lock in a folder of this test, so no other copy on this display keeps it out.
  const fs::path runtime = fs::current_path() / "runtime";
  fs::create_directory(runtime);
  const char* old_runtime = std::getenv("XDG_RUNTIME_DIR");
  const std::string saved_runtime = old_runtime ? old_runtime : "";
  setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  gtk_button_clicked(GTK_BUTTON(W(f5)));
  if (old_runtime)
    setenv("XDG_RUNTIME_DIR", saved_runtime.c_str(), 1);
  else
    unsetenv("XDG_RUNTIME_DIR");

  // The real Quillet, from the add-in folder, in the program's folder, on the F11 page.
  const Window editor = xserver.WaitFor(kEditorTitle);
  ASSERT_NE(editor, 0u);
  const pid_t pid = xserver.PidOf(editor);
  ASSERT_GT(pid, 0);
  started.push_back(pid);
  EXPECT_EQ(CommandLine(pid), (std::vector<std::string>{"AddIn/006Quillet/Quillet", "4"}));
  EXPECT_EQ(fs::read_symlink("/proc/" + std::to_string(pid) + "/cwd"), fs::current_path());
  EXPECT_TRUE(answerer->seen.empty());

  // The member clicks into the title field (in the dialog's units, at 32, 17 of 37 x 14: 56,
  // 26 of 65 x 21 pixels), selects what it holds and types a new title, and Enter saves.
  xserver.Focus(editor);
  auto [x, y] = xserver.ScreenPoint(editor, 56 + 32, 26 + 10);
  xserver.MovePointer(x, y);
  xserver.Click();
  xserver.Key(XK_a, {XK_Control_L});
  xserver.Type("xtest11");
  xserver.Key(XK_Return);

  // The file is saved; within a second the browser has read it, changed the caption of the
  // F11 button (F5) and removed the marker.
  ASSERT_TRUE(PumpUntil([&] { return text::Exists(text::kTeikeiFile); }, 10000));
  const auto saved = std::chrono::steady_clock::now();
  EXPECT_TRUE(PumpUntil(
      [&] { return U(f5.caption()) == "xtest11" && !text::Exists(text::kTeikeiMarker); }, 1000))
      << U(f5.caption()) << (text::Exists(text::kTeikeiMarker) ? ", new.tmp is there" : "");
  const auto followed = std::chrono::steady_clock::now();
  EXPECT_LT(followed - saved, std::chrono::seconds(1));
  EXPECT_EQ(ButtonLabel(f5), "xtest11");

  // Exactly the six records: the editor's texts, the F11 one with its new title.
  text::TeikeiEntries expected = text::EditorDefaultTeikei();
  expected[4].title = "xtest11";
  EXPECT_EQ(text::ReadAll(text::kTeikeiFile),
            std::optional<std::string>(text::FormatTeikei(expected)));
  EXPECT_EQ(Main().template_keys().Teikei(), expected);
  for (int i = 0; i < text::kTeikeiCount; ++i)
    EXPECT_EQ(Main().TeikeiButtons[i]->caption(), expected[i].title) << i;

  // Quillet reports the save; the member answers it and closes the editor with Escape.
  const Window report = xserver.WaitFor("報告");
  ASSERT_NE(report, 0u);
  xserver.Focus(report);
  xserver.Key(XK_Return);
  ASSERT_TRUE(PumpUntil([&] { return xserver.Find("報告") == 0; }));
  xserver.Focus(editor);
  xserver.Key(XK_Escape);
  EXPECT_TRUE(PumpUntil([&] { return xserver.Find(kEditorTitle) == 0 && !Running(pid); }));
  EXPECT_FALSE(text::Exists(text::kTeikeiMarker));
  EXPECT_TRUE(answerer->seen.empty());
}

// --- Config.txt over a real quit and start ---------------------------------------------------

// What the member set, as the main window shows it.
struct Settings {
  bool base_hidden, login, navi, teikei, tab;  // the panels shown
  bool tab_lock, no_password, no_skin, addin_auto_hide;
};

class TemplatesConfigE2eTest : public TemplatesE2eTest {
 protected:
  // Chooses a menu item as the member does: its GTK item is activated.
  void Choose(ui::MenuItem* item) {
    GtkWidget* w = GtkRenderer::MenuItemWidgetOf(*item);
    ASSERT_NE(w, nullptr) << item->name();
    gtk_menu_item_activate(GTK_MENU_ITEM(w));
  }
  // Quits through the File menu, as the member does.
  void Quit() {
    Choose(Main().Exit1);
    EXPECT_TRUE(program->app.terminated());
    EXPECT_FALSE(gtk_widget_get_visible(W(Main())));
  }

  bool MenuShowsCheck(const ui::MenuItem* item) {
    GtkWidget* w = GtkRenderer::MenuItemWidgetOf(*item);
    return w && GTK_IS_CHECK_MENU_ITEM(w) && gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(w));
  }

  void Expect(const Settings& s) {
    TMain& m = Main();
    struct Item {
      const char* name;
      ui::MenuItem* item;
      bool checked;
    } items[] = {
        {"opBasePanel", m.opBasePanel, s.base_hidden}, {"opLoginPanel", m.opLoginPanel, s.login},
        {"opNaviPanel", m.opNaviPanel, s.navi},        {"opTeikeiPanel", m.opTeikeiPanel, s.teikei},
        {"opTabPanel", m.opTabPanel, s.tab},           {"opPWrm", m.opPWrm, s.no_password},
        {"opSKINrm", m.opSKINrm, s.no_skin},           {"opAddIn", m.opAddIn, s.addin_auto_hide}};
    for (const Item& i : items) {
      EXPECT_EQ(i.item->checked(), i.checked) << i.name;
      EXPECT_EQ(MenuShowsCheck(i.item), i.checked) << i.name;
      ui::MenuItem* twin = m.PopupMenu1->Find(std::string(i.name) + "2");
      ASSERT_NE(twin, nullptr) << i.name;
      EXPECT_EQ(twin->checked(), i.checked) << i.name << "2";
    }
    struct Panel {
      const char* name;
      ui::Control* panel;
      bool shown;
    } panels[] = {{"BasePanel", m.BasePanel, !s.base_hidden},
                  {"LoginPanel", m.LoginPanel, s.login},
                  {"NaviPanel", m.NaviPanel, s.navi},
                  {"TeikeiPanel", m.TeikeiPanel, s.teikei},
                  {"TabPanel", m.TabPanel, s.tab}};
    for (const Panel& p : panels) {
      EXPECT_EQ(p.panel->visible(), p.shown) << p.name;
      EXPECT_EQ(gtk_widget_get_visible(W(*p.panel)), p.shown) << p.name;
      // A panel is on the screen when it and the tool bar are shown.
      const bool on_screen = p.shown && (p.panel == m.BasePanel || !s.base_hidden);
      EXPECT_TRUE(PumpUntil([&] { return gtk_widget_get_mapped(W(*p.panel)) == on_screen; }))
          << p.name;
    }
    EXPECT_EQ(m.Panel1->height(), s.base_hidden ? 12 : 41);
    EXPECT_TRUE(PumpUntil([&] {
      return gtk_widget_get_allocated_height(W(*m.Panel1)) == (s.base_hidden ? 12 : 41);
    })) << gtk_widget_get_allocated_height(W(*m.Panel1));
    EXPECT_EQ(m.cbTabLock->checked(), s.tab_lock);
    EXPECT_EQ(m.TabLocked(), s.tab_lock);
    EXPECT_EQ(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(W(*m.cbTabLock))), s.tab_lock);
  }
};

TEST_F(TemplatesConfigE2eTest, PanelsTabLockAndOptionsSurviveQuitAndRestart) {
  const Settings defaults{false, true, true, true, true, false, false, false, false};
  SaveId("taro");

  // First run: the member hides the navigation and template panels, locks the tab and sets
  // every option, then quits.
  StartWith(shell);
  Expect(defaults);
  Choose(Main().opNaviPanel);
  Choose(Main().opTeikeiPanel);
  gtk_button_clicked(GTK_BUTTON(W(*Main().cbTabLock)));
  Choose(Main().opPWrm);
  Choose(Main().opSKINrm);
  Choose(Main().opAddIn);
  const Settings first{false, true, false, false, true, true, true, true, true};
  Expect(first);
  Quit();
  EXPECT_EQ(
      text::ReadAll("Config.txt"),
      std::optional<std::string>("TAB LOCK = ON\r\nPASSWORD SAVE = OFF\r\nNAVI PANEL = OFF\r\n"
                                 "TEIKEI PANEL = OFF\r\nADDIN PANEL = AUTO OFF\r\n"
                                 "SKIN = OFF\r\n"));
  EXPECT_EQ(text::ReadAll("your.id"), std::optional<std::string>("taro\r\n0\r\n"));
  Dispose();

  // Second run: everything as it was left. The member undoes it all, and hides the tool bar,
  // the login button and the tab panel instead.
  StartWith(shell);
  Expect(first);
  gtk_button_clicked(GTK_BUTTON(W(*Main().cbTabLock)));
  for (ui::MenuItem* item :
       {Main().opPWrm, Main().opSKINrm, Main().opAddIn, Main().opNaviPanel, Main().opTeikeiPanel,
        Main().opLoginPanel, Main().opTabPanel, Main().opBasePanel})
    Choose(item);
  const Settings second{true, false, true, true, false, false, false, false, false};
  Expect(second);
  Quit();
  EXPECT_EQ(
      text::ReadAll("Config.txt"),
      std::optional<std::string>("TAB LOCK = OFF\r\nPASSWORD SAVE = ON\r\nBASE PANEL = OFF\r\n"
                                 "LOGIN PANEL = OFF\r\nTAB PANEL = OFF\r\n"));
  Dispose();

  // Third run: as the second left it.
  StartWith(shell);
  Expect(second);
  EXPECT_TRUE(answerer->seen.empty());
}

// --- the add-in strip ----------------------------------------------------------------------

TEST_F(TemplatesE2eTest, AddInStripShowsTheShippedQuilletAndAPointerClickStartsIt) {
  InstallAddIns();
  SaveId("taro");
  StartWith(shell);

  // One button per shipped add-in, Quillet's and Grabbit's; Quillet's with its picture, hint and
  // hand cursor.
  ASSERT_EQ(Main().addin_strip().Buttons().size(), 2u);
  ASSERT_EQ(Main().addin_strip().Entries().size(), 2u);
  ui::Image* image = AddInImage("定型文エディタ for Mirabo");
  ASSERT_NE(image, nullptr);
  ASSERT_NE(AddInImage("最新版のダウンロード for Mirabo"), nullptr);
  EXPECT_EQ(image->picture(), "AddIn/006Quillet/quillet.ico");
  EXPECT_EQ(U(image->hint()), "定型文エディタ for Mirabo");
  GtkWidget* box = W(*image);
  ASSERT_TRUE(box && GTK_IS_EVENT_BOX(box));
  ASSERT_TRUE(PumpUntil([&] { return gtk_widget_get_mapped(box); }));
  GtkWidget* picture = gtk_bin_get_child(GTK_BIN(box));
  ASSERT_TRUE(picture && GTK_IS_IMAGE(picture));
  GdkPixbuf* pixbuf = gtk_image_get_pixbuf(GTK_IMAGE(picture));
  ASSERT_NE(pixbuf, nullptr);
  EXPECT_EQ(gdk_pixbuf_get_width(pixbuf), 20);
  EXPECT_EQ(gdk_pixbuf_get_height(pixbuf), 20);
  gchar* tip = gtk_widget_get_tooltip_text(box);
  EXPECT_STREQ(tip, "定型文エディタ for Mirabo");
  g_free(tip);
  EXPECT_NE(gdk_window_get_cursor(gtk_widget_get_window(box)), nullptr);
  EXPECT_TRUE(PumpUntil([&] {
    return gtk_widget_get_allocated_width(box) == 20 && gtk_widget_get_allocated_height(box) == 20;
  }));

  // The member points at the picture and clicks.
  ASSERT_TRUE(FocusMainWindow());
  ASSERT_TRUE(PointAt(box));
  ASSERT_TRUE(shell.opened.empty());
  xserver.Click();
  ASSERT_TRUE(PumpUntil([&] { return !shell.opened.empty(); }));
  using Call = std::pair<std::string, std::string>;  // the target and its parameters
  EXPECT_EQ(shell.opened, (std::vector<Call>{{"AddIn/006Quillet/Quillet", ""}}));
  // One click, one start.
  EXPECT_FALSE(PumpUntil([&] { return shell.opened.size() > 1; }, 300));
  EXPECT_TRUE(answerer->seen.empty());
}

// A picture of one colour, 16 x 16, saved as an icon file.
void PutIcon(const std::string& file, guint32 rgb) {
  GdkPixbuf* p = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, 16, 16);
  gdk_pixbuf_fill(p, (rgb << 8) | 0xFF);
  GError* error = nullptr;
  EXPECT_TRUE(gdk_pixbuf_save(p, file.c_str(), "ico", &error, nullptr))
      << (error ? error->message : file);
  if (error) g_error_free(error);
  g_object_unref(p);
}

// A program that notes how it was started (its name and parameters, a line each) in
// started.txt of the current folder.
void PutRecordingProgram(const std::string& file) {
  ASSERT_TRUE(text::WriteAtomic(file,
                                "#!/bin/sh\nprintf '%s\\n' \"$0\" \"$@\" > started.part &&"
                                " mv started.part started.txt\n",
                                0755));
}

// Add-ins in folders with Japanese names: "表示ソフト" holds characters whose second
// Shift-JIS byte is the backslash's, "007日本" is a folder name the listing gives in UTF-8 while
// addin.txt names the icon in Shift-JIS. Each button shows its own icon, and a click starts its
// own program.
TEST_F(TemplatesE2eTest, AddInsInJapaneseFoldersShowTheirIconsAndStartTheirPrograms) {
  constexpr guint32 kGreen = 0x00C000, kRed = 0xE00000, kBlue = 0x0000E0;
  fs::create_directories("AddIn/表示ソフト");
  fs::create_directories("AddIn/007日本");
  PutIcon("AddIn/default.ico", kGreen);
  ASSERT_TRUE(
      text::WriteAtomic("AddIn/表示ソフト/addin.txt",
                        text::ToSjis("[HINT]表示ソフト\r\n[PATH]AddIn\\表示ソフト\\表示.exe\r\n"
                                     "[PRAM]予定表\r\n[ICON]ソフト.ico\r\n")));
  PutIcon("AddIn/表示ソフト/ソフト.ico", kRed);
  PutRecordingProgram("AddIn/表示ソフト/表示");
  ASSERT_TRUE(text::WriteAtomic("AddIn/007日本/addin.txt",
                                text::ToSjis("[HINT]日本\r\n[PATH]AddIn\\007日本\\日本.exe\r\n"
                                             "[PRAM]\r\n[ICON]アイコン.ico\r\n")));
  PutIcon("AddIn/007日本/アイコン.ico", kBlue);
  PutRecordingProgram("AddIn/007日本/日本");
  SaveId("taro");
  StartWith(shell);
  ASSERT_EQ(Main().addin_strip().Buttons().size(), 2u);
  ASSERT_TRUE(FocusMainWindow());

  struct Expected {
    const char* hint;
    guint32 colour;
    const char* program;
    const char* parameters;
  } const expected[] = {
      {"表示ソフト", kRed, "AddIn/表示ソフト/表示", "予定表"},
      {"日本", kBlue, "AddIn/007日本/日本", ""},
  };
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.hint);
    ui::Image* image = AddInImage(e.hint);
    ASSERT_NE(image, nullptr);
    GtkWidget* box = W(*image);
    ASSERT_TRUE(PumpUntil([&] { return gtk_widget_get_mapped(box); }));
    // The picture the button holds is the add-in's own icon, in its colour, not the default.
    GdkPixbuf* pixbuf = gtk_image_get_pixbuf(GTK_IMAGE(gtk_bin_get_child(GTK_BIN(box))));
    ASSERT_NE(pixbuf, nullptr);
    const std::string pixels = RgbPixels(pixbuf);
    const std::string centre = pixels.substr((10 * 20 + 10) * 3, 3);
    const std::string colour = {static_cast<char>(e.colour >> 16),
                                static_cast<char>((e.colour >> 8) & 0xFF),
                                static_cast<char>(e.colour & 0xFF)};
    EXPECT_EQ(centre, colour);

    // The member clicks the picture: the shell is asked to start that add-in's program file.
    ASSERT_TRUE(PointAt(box));
    const std::size_t before = shell.opened.size();
    xserver.Click();
    ASSERT_TRUE(PumpUntil([&] { return shell.opened.size() == before + 1; }));
    const auto& call = shell.opened.back();
    EXPECT_EQ(call.first, e.program);
    EXPECT_TRUE(text::Exists(call.first));
    EXPECT_EQ(U(call.second), e.parameters);
  }
  EXPECT_EQ(shell.opened.size(), 2u);
  EXPECT_TRUE(answerer->seen.empty());
}

// Every text the status bar's first panel shows, in turn (UTF-8), from the moment it is made;
// but the start-up's version check, which tells there that the sim's update host has a newer
// release.
class PanelTexts {
 public:
  explicit PanelTexts(GtkWidget* label) : label_(label) {
    handler_ = g_signal_connect(label, "notify::label",
                                G_CALLBACK(+[](GObject*, GParamSpec*, gpointer self) {
                                  auto* p = static_cast<PanelTexts*>(self);
                                  std::string text = gtk_label_get_text(GTK_LABEL(p->label_));
                                  if (text !=
                                      "最新のミラボが公開されています。アドインパネルの< Grabbit "
                                      ">からダウンロードできます。")
                                    p->texts.push_back(text);
                                }),
                                this);
  }
  ~PanelTexts() { g_signal_handler_disconnect(label_, handler_); }
  PanelTexts(const PanelTexts&) = delete;
  PanelTexts& operator=(const PanelTexts&) = delete;

  std::vector<std::string> texts;

 private:
  GtkWidget* label_;
  gulong handler_ = 0;
};

std::string CannotShow(const std::string& file) {
  return "アドインのアイコン（" + file + "）を表示できません。";
}

// An add-in folder with its addin.txt (its hint and program are its folder's name) and, when
// given, its icon file.
void PutAddIn(const std::string& folder, const std::string& icon = "",
              const std::string& icon_bytes = "") {
  fs::create_directories("AddIn/" + folder);
  std::string addin = "[HINT]" + folder + "\r\n[PATH]" + folder + "\r\n";
  if (!icon.empty()) addin += "[ICON]" + icon + "\r\n";
  ASSERT_TRUE(text::WriteAtomic("AddIn/" + folder + "/addin.txt", addin));
  if (!icon.empty()) {
    ASSERT_TRUE(text::WriteAtomic("AddIn/" + folder + "/" + icon, icon_bytes));
  }
}

// The picture a button of the strip shows (nullptr while it shows none).
GdkPixbuf* Shown(ui::Image& image) {
  GtkWidget* box = GtkRenderer::WidgetOf(image);
  return box ? gtk_image_get_pixbuf(GTK_IMAGE(gtk_bin_get_child(GTK_BIN(box)))) : nullptr;
}

// Metafile icons are drawn in their own colours at the button's size. A picture that cannot be
// drawn, a damaged icon or a damaged metafile, gives way to the default picture, and the status
// bar names each such file once; no box interrupts the start.
TEST_F(TemplatesE2eTest, MetafileIconsAreDrawnAndDamagedPicturesGiveWayToTheDefault) {
  constexpr guint32 kGreen = 0x00C000, kRed = 0xE00000, kBlue = 0x0000E0, kYellow = 0xE0E000;
  fs::create_directories("AddIn");
  PutIcon("AddIn/default.ico", kGreen);
  struct Case {
    const char* folder;
    const char* icon;
    std::string bytes;
    guint32 left, right;  // the colours the button shows in its left and right halves
    bool named;           // in the status bar
  } const cases[] = {
      {"wmf", "w.wmf", ::e2e::TwoColourWmf(kRed, kBlue), kRed, kBlue, false},
      {"emf", "e.emf", ::e2e::TwoColourEmf(kYellow, kBlue), kYellow, kBlue, false},
      {"ico", "d.ico", ::e2e::DamagedIcon(), kGreen, kGreen, true},
      {"wmf2", "d.wmf", ::e2e::TwoColourWmf(kRed, kBlue).substr(0, 40), kGreen, kGreen, true},
      {"emf2", "d.emf", ::e2e::TwoColourEmf(kYellow, kBlue).substr(0, 100), kGreen, kGreen, true},
  };
  std::vector<std::string> named;
  for (const Case& c : cases) {
    PutAddIn(c.folder, c.icon, c.bytes);
    if (c.named) named.push_back(CannotShow("AddIn/" + std::string(c.folder) + "/" + c.icon));
  }
  SaveId("taro");
  std::unique_ptr<PanelTexts> panel;
  StartWith(shell, [&] {
    panel = std::make_unique<PanelTexts>(GtkRenderer::StatusPanelOf(*Main().SB, 0));
  });
  ASSERT_EQ(Main().addin_strip().Buttons().size(), std::size(cases));

  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    ui::Image* image = AddInImage(c.folder);
    ASSERT_NE(image, nullptr);
    auto shows = [&] {
      GdkPixbuf* p = Shown(*image);
      return p && gdk_pixbuf_get_width(p) == 20 && gdk_pixbuf_get_height(p) == 20 &&
             ::e2e::PixelAt(p, 4, 10) == c.left && ::e2e::PixelAt(p, 15, 10) == c.right;
    };
    EXPECT_TRUE(PumpUntil(shows));
    EXPECT_EQ(image->picture(),
              c.named ? "AddIn/default.ico" : "AddIn/" + std::string(c.folder) + "/" + c.icon);
  }
  ASSERT_TRUE(PumpUntil([&] { return panel->texts.size() >= named.size(); }));
  // Each named once, in the order the pictures failed (the metafiles' helpers take a moment).
  EXPECT_FALSE(PumpUntil([&] { return panel->texts.size() > named.size(); }, 300));
  std::vector<std::string> seen = panel->texts;
  std::sort(seen.begin(), seen.end());
  std::sort(named.begin(), named.end());
  EXPECT_EQ(seen, named);
  EXPECT_TRUE(answerer->seen.empty());
}

// When the default picture cannot be drawn either, a button still shows something the member
// can see and click: a framed stand-in. The status bar names the default picture once, however
// many buttons wanted it.
TEST_F(TemplatesE2eTest, WhenTheDefaultCannotBeDrawnEitherTheButtonsShowAStandIn) {
  fs::create_directories("AddIn");
  ASSERT_TRUE(text::WriteAtomic("AddIn/default.ico", ::e2e::DamagedIcon()));
  PutAddIn("a", "a.ico", ::e2e::DamagedIcon());
  PutAddIn("b");
  SaveId("taro");
  std::unique_ptr<PanelTexts> panel;
  StartWith(shell, [&] {
    panel = std::make_unique<PanelTexts>(GtkRenderer::StatusPanelOf(*Main().SB, 0));
  });
  ASSERT_EQ(Main().addin_strip().Buttons().size(), 2u);
  for (ui::Panel* button : Main().addin_strip().Buttons()) {
    auto* image = static_cast<ui::Image*>(button->children()[0].get());
    SCOPED_TRACE(U(image->hint()));
    ASSERT_TRUE(PumpUntil([&] { return Shown(*image) != nullptr; }));
    GdkPixbuf* p = Shown(*image);
    ASSERT_EQ(gdk_pixbuf_get_width(p), 20);
    ASSERT_EQ(gdk_pixbuf_get_height(p), 20);
    // Opaque, so the strip's colour does not show through, with a frame and a cross darker
    // than its face.
    std::set<guint32> colours;
    const guchar* px = gdk_pixbuf_read_pixels(p);
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 20; ++x) {
        if (gdk_pixbuf_get_has_alpha(p)) {
          EXPECT_EQ(px[y * gdk_pixbuf_get_rowstride(p) + x * 4 + 3], 255) << x << "," << y;
        }
        colours.insert(::e2e::PixelAt(p, x, y));
      }
    EXPECT_GE(colours.size(), 2u);
    const guint32 face = ::e2e::PixelAt(p, 10, 4);
    EXPECT_LT(::e2e::PixelAt(p, 0, 10) >> 16, face >> 16) << "the frame";
    EXPECT_LT(::e2e::PixelAt(p, 10, 10) >> 16, face >> 16) << "the cross";
  }
  ASSERT_TRUE(PumpUntil([&] { return panel->texts.size() >= 2; }));
  EXPECT_FALSE(PumpUntil([&] { return panel->texts.size() > 2; }, 300));
  std::vector<std::string> seen = panel->texts;
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(seen, (std::vector<std::string>{CannotShow("AddIn/a/a.ico"),
                                            CannotShow("AddIn/default.ico")}));
  EXPECT_TRUE(answerer->seen.empty());

  // The stand-in is a button like any other.
  ASSERT_TRUE(FocusMainWindow());
  ui::Image* b = AddInImage("b");
  ASSERT_NE(b, nullptr);
  ASSERT_TRUE(PointAt(W(*b)));
  xserver.Click();
  ASSERT_TRUE(PumpUntil([&] { return shell.opened.size() == 1; }));
  EXPECT_EQ(shell.opened[0].first, "b");
}

// The desktop's shell starts a program by the file name the program made from a stored path,
// in a folder whose name holds characters ending in the backslash byte, with its parameters.
TEST(DesktopShellTest, StartsAProgramInAFolderWithJapaneseCharacters) {
  testing_support::WorkingFolder folder;
  fs::create_directories("AddIn/表示ソフト");
  PutRecordingProgram("AddIn/表示ソフト/表示");
  platform::gtk::DesktopShell shell;
  ASSERT_TRUE(shell.Open(text::LocalPath(text::ToSjis("AddIn\\表示ソフト\\表示.exe")),
                         text::ToSjis("予定表 \"二 語\"")));
  ASSERT_TRUE(PumpUntil([] { return text::Exists("started.txt"); }));
  // The script is run by its whole name.
  EXPECT_EQ(text::ReadAll("started.txt"),
            (fs::current_path() / "AddIn/表示ソフト/表示").string() + "\n予定表\n二 語\n");
}

}  // namespace
}  // namespace mirabo::e2e
