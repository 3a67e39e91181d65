/*
 * Implements the GLib and GTK side of the platform's services: a scheduler over nested GLib main
 * loops and timeouts, a clock, modal message and input boxes, pointer and screen queries with
 * short-lived caches, a logind power-off call, launching programs or URIs, and GIO file monitors.
 * The scheduler keeps a stack of running loops and a set of live timer ids shared with each
 * timer's heap record, so the set stays right whichever way a timeout is removed. Exceptions
 * thrown by timer callbacks are caught before they cross GLib's C loop, kept, and rethrown from
 * the outermost Run. The pointer object installs itself as GDK's event handler so it sees every
 * input before GTK dispatches it.
 */
#include "platform/gtk/gtk_services.h"

#include <gio/gio.h>
#include <gtk/gtk.h>

#include <ctime>
#include <exception>
#include <utility>

#include "platform/gtk/dbus_bus.h"
#include "platform/gtk/gtk_renderer.h"
#include "text/sjis.h"

namespace platform::gtk {

// --- the loop and its timers ---------------------------------------------------------------

namespace {

// One heap record per timer, owned by its GLib source and freed by DropTick; the id set is shared
// by shared_ptr so DropTick can still erase from it while the scheduler's destructor is removing
// sources.
struct Tick {
  std::function<void()> fn;
  std::shared_ptr<std::set<unsigned>> ids;
  GlibScheduler* scheduler;
  unsigned id = 0;
};

// Always returns G_SOURCE_CONTINUE, so a timer repeats until it is removed.
gboolean FireTick(gpointer data) {
  auto* t = static_cast<Tick*>(data);
  GlibScheduler* scheduler = t->scheduler;
  // When the scheduler reports it is not running, fn runs without a catch here.
  if (!scheduler->running()) {
    t->fn();
    return G_SOURCE_CONTINUE;
  }
  // GLib's loop is C: an exception must not pass through it.
  try {
    t->fn();
  } catch (...) {
    // Escaped keeps the first exception and quits every loop; the timer itself stays scheduled.
    scheduler->Escaped(std::current_exception());
  }
  return G_SOURCE_CONTINUE;
}

// The source's destroy notify: it runs whenever the source goes, through RemoveTimer, the
// destructor or GLib, and erases the id before freeing the record.
void DropTick(gpointer data) {
  auto* t = static_cast<Tick*>(data);
  t->ids->erase(t->id);
  delete t;
}

}  // namespace

GlibScheduler::GlibScheduler() : ids_(std::make_shared<std::set<unsigned>>()) {}

GlibScheduler::~GlibScheduler() {
  // Iterates a copy because each g_source_remove calls DropTick, which erases from *ids_ and would
  // invalidate an iterator into it.
  std::set<unsigned> ids = *ids_;
  for (unsigned id : ids) g_source_remove(id);
  // Loops still running are quit innermost first; Run's own pop checks the stack for this reason.
  while (!loops_.empty()) {
    g_main_loop_quit(loops_.back());
    loops_.pop_back();
  }
}

// A negative interval is clamped, e.g. -5 becomes 0 ms, which fires on every loop iteration. The
// GLib source id is returned as the timer id.
int GlibScheduler::AddTimer(int interval_ms, std::function<void()> tick) {
  auto* t = new Tick{std::move(tick), ids_, this, 0};
  t->id = g_timeout_add_full(G_PRIORITY_DEFAULT, static_cast<guint>(std::max(interval_ms, 0)),
                             FireTick, t, DropTick);
  // Recorded before returning; the timeout cannot fire until control is back in a loop.
  ids_->insert(t->id);
  return static_cast<int>(t->id);
}

void GlibScheduler::RemoveTimer(int id) {
  unsigned uid = static_cast<unsigned>(id);
  // Unknown or already removed ids are ignored, so g_source_remove never sees a stale id; erasing
  // first makes DropTick's erase a no-op.
  if (!ids_->count(uid)) return;
  ids_->erase(uid);
  g_source_remove(uid);
}

void GlibScheduler::Run() {
  // A Quit that came while no loop was running makes the next Run return at once and is used up by
  // it.
  if (quit_pending_) {
    quit_pending_ = false;
    return;
  }
  // Each Run gets its own loop on the default context, pushed so Quit ends only the innermost one.
  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  loops_.push_back(loop);
  g_main_loop_run(loop);
  // Quit does not pop; Run pops its own loop unless the destructor already cleared the stack.
  if (!loops_.empty() && loops_.back() == loop) loops_.pop_back();
  g_main_loop_unref(loop);
  // Only the outermost Run rethrows, so nested Runs return normally and the exception reaches the
  // program's top once; std::exchange clears it so a later Run starts clean.
  if (escaped_ && loops_.empty()) std::rethrow_exception(std::exchange(escaped_, nullptr));
}

void GlibScheduler::Escaped(std::exception_ptr exception) {
  // Later exceptions are dropped.
  if (!escaped_) escaped_ = exception;  // the first one says what went wrong
  // Every loop is quit, not just the innermost, so control unwinds to the outermost Run.
  for (GMainLoop* loop : loops_) g_main_loop_quit(loop);
}

void GlibScheduler::Quit() {
  // No loop yet: remembered for the next Run.
  if (loops_.empty()) {
    quit_pending_ = true;
    return;
  }
  // Ends only the innermost loop; outer loops keep running.
  g_main_loop_quit(loops_.back());
}

// --- the clock -----------------------------------------------------------------------------

std::int64_t RealClock::NowMs() { return g_get_monotonic_time() / 1000; }

// localtime_r fills a local tm; tm_year counts from 1900 and tm_mon from 0, hence the adjustments,
// and weekday keeps 0 for Sunday.
LocalTime RealClock::Local() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  LocalTime t;
  t.year = tm.tm_year + 1900;
  t.month = tm.tm_mon + 1;
  t.day = tm.tm_mday;
  t.hour = tm.tm_hour;
  t.minute = tm.tm_min;
  t.second = tm.tm_sec;
  t.weekday = tm.tm_wday;
  return t;
}

// Zero or negative returns at once; otherwise the calling thread blocks, loop included.
void RealClock::Sleep(int ms) {
  if (ms > 0) g_usleep(static_cast<gulong>(ms) * 1000);
}

// --- dialogs -------------------------------------------------------------------------------

GtkWindow* GtkDialogs::ActiveWindow() {
  // Two passes: a visible active window wins; only when none is found, a visible window with
  // toplevel focus. The first match in GTK's list order is taken, and nullptr when neither pass
  // finds one.
  GtkWindow* found = nullptr;
  GList* all = gtk_window_list_toplevels();
  for (GList* l = all; l && !found; l = l->next) {
    GtkWindow* w = GTK_WINDOW(l->data);
    if (gtk_widget_get_visible(GTK_WIDGET(w)) && gtk_window_is_active(w)) found = w;
  }
  for (GList* l = all; l && !found; l = l->next) {
    GtkWindow* w = GTK_WINDOW(l->data);
    if (gtk_widget_get_visible(GTK_WIDGET(w)) && gtk_window_has_toplevel_focus(w)) found = w;
  }
  // Frees only the list, not the windows.
  g_list_free(all);
  return found;
}

namespace {

// Runs a dialog modally; the nested loop keeps the program's timers going.
int RunModal(GtkWidget* dialog, GtkWidget*& current) {
  // current always names the innermost running dialog; saving and restoring it lets nested modal
  // dialogs hand it back to the outer one.
  GtkWidget* outer = current;
  current = dialog;
  // gtk_dialog_run spins a nested loop until a response, so GLib timers keep firing meanwhile.
  int response = gtk_dialog_run(GTK_DIALOG(dialog));
  current = outer;
  return response;
}

// A message box of a kind (a plain one, or an error box), run modally.
Answer RunMessageBox(GtkMessageType kind, const std::string& text, const std::string& caption,
                     Buttons buttons, GtkWidget*& current) {
  // With no active window the box is centred on the screen instead of its parent.
  GtkWindow* parent = GtkDialogs::ActiveWindow();
  GtkWidget* d = gtk_message_dialog_new(
      parent, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT), kind,
      GTK_BUTTONS_NONE, "%s", text::ToUtf8(text).c_str());
  gtk_window_set_title(GTK_WINDOW(d), text::ToUtf8(caption).c_str());
  gtk_window_set_position(GTK_WINDOW(d),
                          parent ? GTK_WIN_POS_CENTER_ON_PARENT : GTK_WIN_POS_CENTER);
  // GTK_BUTTONS_NONE above lets each button carry its own caption; "_Y" and "_N" mark the mnemonic
  // letters.
  switch (buttons) {
    case Buttons::Ok:
      gtk_dialog_add_button(GTK_DIALOG(d), "OK", GTK_RESPONSE_OK);
      gtk_dialog_set_default_response(GTK_DIALOG(d), GTK_RESPONSE_OK);
      break;
    case Buttons::OkCancel:
      gtk_dialog_add_button(GTK_DIALOG(d), "OK", GTK_RESPONSE_OK);
      gtk_dialog_add_button(GTK_DIALOG(d), "キャンセル", GTK_RESPONSE_CANCEL);
      gtk_dialog_set_default_response(GTK_DIALOG(d), GTK_RESPONSE_OK);
      break;
    case Buttons::YesNo:
      gtk_dialog_add_button(GTK_DIALOG(d), "はい(_Y)", GTK_RESPONSE_YES);
      gtk_dialog_add_button(GTK_DIALOG(d), "いいえ(_N)", GTK_RESPONSE_NO);
      gtk_dialog_set_default_response(GTK_DIALOG(d), GTK_RESPONSE_YES);
      // A question has no silent answer: it has no close box, and Escape leaves it open.
      gtk_window_set_deletable(GTK_WINDOW(d), FALSE);
      break;
  }
  int r = RunModal(d, current);
  // Closing a question answers neither Yes nor No, so it is run again until one of the two is
  // pressed.
  while (buttons == Buttons::YesNo && r != GTK_RESPONSE_YES && r != GTK_RESPONSE_NO)
    r = RunModal(d, current);
  gtk_widget_destroy(d);
  // Closed without a button: an Ok box answers Ok, an OkCancel box Cancel.
  switch (r) {
    case GTK_RESPONSE_OK:
      return Answer::Ok;
    case GTK_RESPONSE_CANCEL:
      return Answer::Cancel;
    case GTK_RESPONSE_YES:
      return Answer::Yes;
    case GTK_RESPONSE_NO:
      return Answer::No;
    default:  // closed without a button (never a question)
      return buttons == Buttons::Ok ? Answer::Ok : Answer::Cancel;
  }
  return Answer::Cancel;
}

}  // namespace

Answer GtkDialogs::MessageBox(const std::string& text, const std::string& caption,
                              Buttons buttons) {
  // GTK_MESSAGE_OTHER gives a plain box with no icon.
  return RunMessageBox(GTK_MESSAGE_OTHER, text, caption, buttons, current_);
}

void GtkDialogs::ShowException(const std::string& message, const std::string& title) {
  // Same box with the error kind and a single OK; the answer is not needed.
  RunMessageBox(GTK_MESSAGE_ERROR, message, title, Buttons::Ok, current_);
}

std::string GtkDialogs::InputBox(const std::string& caption, const std::string& prompt,
                                 const std::string& default_text) {
  // Same parent and centring rule as the message boxes.
  GtkWindow* parent = ActiveWindow();
  GtkWidget* d = gtk_dialog_new_with_buttons(
      text::ToUtf8(caption).c_str(), parent,
      static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT), "OK",
      GTK_RESPONSE_OK, "キャンセル", GTK_RESPONSE_CANCEL, nullptr);
  gtk_window_set_position(GTK_WINDOW(d),
                          parent ? GTK_WIN_POS_CENTER_ON_PARENT : GTK_WIN_POS_CENTER);
  gtk_window_set_resizable(GTK_WINDOW(d), FALSE);
  gtk_dialog_set_default_response(GTK_DIALOG(d), GTK_RESPONSE_OK);
  GtkWidget* area = gtk_dialog_get_content_area(GTK_DIALOG(d));
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  gtk_container_set_border_width(GTK_CONTAINER(box), 8);
  GtkWidget* label = gtk_label_new(text::ToUtf8(prompt).c_str());
  gtk_label_set_xalign(GTK_LABEL(label), 0);
  GtkWidget* entry = gtk_entry_new();
  gtk_entry_set_text(GTK_ENTRY(entry), text::ToUtf8(default_text).c_str());
  gtk_entry_set_activates_default(GTK_ENTRY(entry), TRUE);  // Enter is OK
  gtk_entry_set_width_chars(GTK_ENTRY(entry), 36);
  // The prompt's mnemonic focuses the entry.
  gtk_label_set_mnemonic_widget(GTK_LABEL(label), entry);
  gtk_box_pack_start(GTK_BOX(box), label, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box), entry, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(area), box, TRUE, TRUE, 0);
  gtk_widget_show_all(box);
  gtk_widget_grab_focus(entry);
  // entry_ is saved and restored like current_, so it names the innermost input box while boxes
  // nest.
  GtkWidget* outer_entry = entry_;
  entry_ = entry;
  int r = RunModal(d, current_);
  entry_ = outer_entry;
  std::string answer;
  // Cancel, closing and OK on an empty entry all give an empty string; the text is converted
  // before the dialog is destroyed, since the entry owns it.
  if (r == GTK_RESPONSE_OK) answer = text::ToSjis(gtk_entry_get_text(GTK_ENTRY(entry)));
  gtk_widget_destroy(d);
  return answer;
}

// --- pointer and screen --------------------------------------------------------------------

namespace {

// A missing display or seat gives nullptr, and the position query is then skipped.
GdkDevice* DefaultPointer() {
  GdkDisplay* d = gdk_display_get_default();
  GdkSeat* seat = d ? gdk_display_get_default_seat(d) : nullptr;
  return seat ? gdk_seat_get_pointer(seat) : nullptr;
}

// The primary monitor, else the first, else all zeros, so the screen size is 0 without a display.
GdkRectangle PrimaryMonitor() {
  GdkRectangle g{0, 0, 0, 0};
  GdkDisplay* d = gdk_display_get_default();
  if (!d) return g;
  GdkMonitor* m = gdk_display_get_primary_monitor(d);
  if (!m && gdk_display_get_n_monitors(d) > 0) m = gdk_display_get_monitor(d, 0);
  if (m) gdk_monitor_get_geometry(m, &g);
  return g;
}

}  // namespace

// TakeMoved is asked on every call; the device is queried only after movement or when the last
// answer is a second old or more, e.g. answered at 5.0 s, asked at 5.4 s with no motion: last_ is
// returned.
Point GdkPointer::CursorPos() {
  const std::int64_t now = g_get_monotonic_time();
  if (!motion_.TakeMoved() && now - answered_us_ < 1000000) return last_;
  Point p;
  // Without a pointer device p keeps its default-constructed value.
  if (GdkDevice* dev = DefaultPointer()) {
    int x = 0, y = 0;
    gdk_device_get_position(dev, nullptr, &x, &y);
    p.x = x;
    p.y = y;
  }
  // queries_ counts real device queries, not cached answers.
  ++queries_;
  answered_us_ = now;
  last_ = p;
  return p;
}

bool GdkPointer::SeesWholeDesktop() {
  // The session does not change while the program runs: the X server is asked once.
  if (!sees_whole_desktop_) sees_whole_desktop_ = PointerSeenAcrossDesktop();
  return *sees_whole_desktop_;
}

// False for a form with no widget or one that is not a window.
bool GdkPointer::IsActive(const ui::Form& form) {
  GtkWidget* w = GtkRenderer::WidgetOf(form);
  return w && GTK_IS_WINDOW(w) && gtk_window_is_active(GTK_WINDOW(w));
}

// The event handler is process-wide: it replaces GTK's, and a second GdkPointer would replace this
// one's.
GdkPointer::GdkPointer() {
  motion_.on_motion = [this] {
    if (OnInput) OnInput();
  };
  gdk_event_handler_set(OnEvent, this, nullptr);
}

GdkPointer::~GdkPointer() {
  // GTK's own handler again, as gtk_init set it.
  gdk_event_handler_set([](GdkEvent* event, gpointer) { gtk_main_do_event(event); }, nullptr,
                        nullptr);
  // Drops the handlers and weak pointers on the cached widgets so they cannot reach this object
  // after it is gone.
  ForgetOrigin();
}

void GdkPointer::OnEvent(GdkEvent* event, void* self) {
  // Every event GDK hands out passes here on its way to GTK, so the member's input is seen
  // whichever widget (a web view, a menu, a dialog of ours) it goes to.
  auto* pointer = static_cast<GdkPointer*>(self);
  // Pointer, key, touch, scroll, crossing, focus and configure events count as input; OnInput runs
  // before GTK sees the event.
  switch (event->type) {
    case GDK_MOTION_NOTIFY:
    case GDK_BUTTON_PRESS:
    case GDK_2BUTTON_PRESS:
    case GDK_3BUTTON_PRESS:
    case GDK_BUTTON_RELEASE:
    case GDK_KEY_PRESS:
    case GDK_KEY_RELEASE:
    case GDK_ENTER_NOTIFY:
    case GDK_LEAVE_NOTIFY:
    case GDK_FOCUS_CHANGE:
    case GDK_CONFIGURE:
    case GDK_SCROLL:
    case GDK_TOUCH_BEGIN:
    case GDK_TOUCH_UPDATE:
    case GDK_TOUCH_END:
      if (pointer->OnInput) pointer->OnInput();
      break;
    default:
      break;
  }
  // Every event, whatever its kind, still reaches GTK.
  gtk_main_do_event(event);
}

// A weak pointer is already nullptr when its widget was finalised, and then there is nothing to
// disconnect.
void GdkPointer::ForgetOrigin() {
  if (origin_.client) {
    g_signal_handlers_disconnect_by_data(origin_.client, this);
    g_object_remove_weak_pointer(G_OBJECT(origin_.client),
                                 reinterpret_cast<gpointer*>(&origin_.client));
  }
  if (origin_.toplevel) {
    g_signal_handlers_disconnect_by_data(origin_.toplevel, this);
    g_object_remove_weak_pointer(G_OBJECT(origin_.toplevel),
                                 reinterpret_cast<gpointer*>(&origin_.toplevel));
  }
  origin_ = {};
}

// Answers the screen position of the top-left of the form's client area, or Point{} when it has no
// realised window.
Point GdkPointer::ClientOrigin(const ui::Form& form) {
  GtkWidget* client = GtkRenderer::ContainerOf(form);
  GdkWindow* win = client ? gtk_widget_get_window(client) : nullptr;
  if (!win) return Point{};
  // Asked at every tick too: the answer is kept until the window is configured (moved or
  // resized) or the client area laid out again, or for a second at most.
  GtkWidget* toplevel = gtk_widget_get_toplevel(client);
  // Handlers are connected once per pair of client and toplevel; a new pair first drops the old
  // pair's hooks.
  if (client != origin_.client || toplevel != origin_.toplevel) {
    ForgetOrigin();
    origin_.client = client;
    origin_.toplevel = toplevel;
    g_object_add_weak_pointer(G_OBJECT(client), reinterpret_cast<gpointer*>(&origin_.client));
    g_object_add_weak_pointer(G_OBJECT(toplevel), reinterpret_cast<gpointer*>(&origin_.toplevel));
    // Unary + turns the captureless lambda into a plain function pointer for G_CALLBACK; returning
    // FALSE lets other handlers run too.
    auto stale = +[](GtkWidget*, gpointer, gpointer self) -> gboolean {
      static_cast<GdkPointer*>(self)->origin_.known = false;
      return FALSE;
    };
    g_signal_connect(toplevel, "configure-event", G_CALLBACK(stale), this);
    g_signal_connect(client, "size-allocate", G_CALLBACK(stale), this);
  }
  const std::int64_t now = g_get_monotonic_time();
  // A known origin younger than a second is reused.
  if (origin_.known && now - origin_.at_us < 1000000) return origin_.origin;
  int x = 0, y = 0;
  gdk_window_get_origin(win, &x, &y);
  GtkAllocation a;
  gtk_widget_get_allocation(client, &a);
  // A widget without its own GdkWindow draws in its parent's, so its allocation offset is added,
  // e.g. window origin (100, 50) and allocation (0, 24) give (100, 74).
  if (!gtk_widget_get_has_window(client)) {
    x += a.x;
    y += a.y;
  }
  origin_.origin = Point{x, y};
  origin_.known = true;
  origin_.at_us = now;
  return origin_.origin;
}

// Both sizes are 0 without a display.
int GdkPointer::ScreenWidth() { return PrimaryMonitor().width; }
int GdkPointer::ScreenHeight() { return PrimaryMonitor().height; }

// --- power ---------------------------------------------------------------------------------

bool LogindPower::PowerOff() {
  // A bus that cannot be opened means the power-off is reported as not done.
  GDBusConnection* bus = OpenBus(G_BUS_TYPE_SYSTEM, bus_address_);
  if (!bus) return false;
  GError* err = nullptr;
  // interactive = false: no password question; logind's policy for an active local session
  // allows it, as the original's shut-down privilege did for the logged-in user. The answer is
  // awaited (logind answers at once) so that a refusal can be told to the member.
  GVariant* reply = g_dbus_connection_call_sync(
      bus, "org.freedesktop.login1", "/org/freedesktop/login1", "org.freedesktop.login1.Manager",
      "PowerOff", g_variant_new("(b)", FALSE), nullptr, G_DBUS_CALL_FLAGS_NONE, 10000, nullptr,
      &err);
  // The call is synchronous, so the connection can be released right after it.
  g_object_unref(bus);
  // No reply means refusal or failure; the error text is discarded and false returned.
  if (!reply) {
    if (err) g_error_free(err);
    return false;
  }
  g_variant_unref(reply);
  return true;
}

// --- the shell -----------------------------------------------------------------------------

std::vector<std::string> SplitParameters(std::string_view s) {
  // Blanks separate arguments; double quotes group blanks and are removed. Backslashes are literal
  // unless a quote follows, e.g. a "b c" d\"e gives a, b c and d"e.
  std::vector<std::string> args;
  std::size_t i = 0;
  auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (true) {
    while (i < s.size() && blank(s[i])) ++i;
    // Trailing blanks add no empty argument, while a quoted "" does.
    if (i >= s.size()) break;
    std::string arg;
    bool quoted = false;
    while (i < s.size() && (quoted || !blank(s[i]))) {
      if (s[i] == '\\') {
        std::size_t n = 0;
        while (i < s.size() && s[i] == '\\') {
          ++n;
          ++i;
        }
        // Before a quote, 2n backslashes give n and the quote toggles quoting; 2n+1 give n and a
        // literal quote, e.g. \\\" gives \".
        if (i < s.size() && s[i] == '"') {
          arg.append(n / 2, '\\');
          if (n % 2) {
            arg += '"';
            ++i;
          }
        } else {
          // Backslashes not before a quote are copied unchanged, e.g. a\b stays a\b.
          arg.append(n, '\\');
        }
      } else if (s[i] == '"') {
        // "" inside quotes is a literal quote, as the C runtime reads it.
        if (quoted && i + 1 < s.size() && s[i + 1] == '"') {
          arg += '"';
          i += 2;
        } else {
          quoted = !quoted;
          ++i;
        }
      } else {
        arg += s[i++];
      }
    }
    args.push_back(std::move(arg));
  }
  return args;
}

// Three cases: an executable regular file is spawned directly with the split parameters; any other
// existing path opens in its default application as a file URI; text with a URI scheme opens as it
// is. Anything else returns false.
bool DesktopShell::Open(const std::string& target, const std::string& parameters) {
  if (target.empty()) return false;
  // A file name is the file system's already; only an address is the system's text.
  if (g_file_test(target.c_str(), G_FILE_TEST_IS_REGULAR) &&
      g_file_test(target.c_str(), G_FILE_TEST_IS_EXECUTABLE)) {
    gchar* abs = g_canonicalize_filename(target.c_str(), nullptr);
    std::vector<std::string> args = SplitParameters(text::ToUtf8(parameters));
    std::vector<gchar*> argv;
    // With G_SPAWN_FILE_AND_ARGV_ZERO the absolute path is the file executed and the target as
    // given becomes the program's own argv[0].
    argv.push_back(abs);
    argv.push_back(const_cast<gchar*>(target.c_str()));
    for (auto& a : args) argv.push_back(const_cast<gchar*>(a.c_str()));
    argv.push_back(nullptr);
    GError* err = nullptr;
    // Asynchronous: returns once the child is started, inheriting the environment and working
    // directory.
    gboolean ok = g_spawn_async(nullptr, argv.data(), nullptr, G_SPAWN_FILE_AND_ARGV_ZERO, nullptr,
                                nullptr, nullptr, &err);
    if (err) g_error_free(err);
    g_free(abs);
    return ok;
  }
  std::string uri;
  // The parameters are not used for a file opened by its default application.
  if (g_file_test(target.c_str(), G_FILE_TEST_EXISTS)) {
    gchar* abs = g_canonicalize_filename(target.c_str(), nullptr);
    gchar* u = g_filename_to_uri(abs, nullptr, nullptr);
    if (u) uri = u;
    g_free(u);
    g_free(abs);
  } else if (std::string address = text::ToUtf8(target); g_uri_peek_scheme(address.c_str())) {
    uri = address;
  }
  if (uri.empty()) return false;
  GError* err = nullptr;
  // Opened with no launch context; a launch failure returns false.
  gboolean ok = g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &err);
  if (err) g_error_free(err);
  return ok;
}

// Stop erases the watch it ends, so the loop runs until the map is empty.
GioFileWatch::~GioFileWatch() {
  while (!watches_.empty()) Stop(watches_.begin()->first);
}

// Returns 0 when no monitor could be made; otherwise a new id from next_.
int GioFileWatch::Watch(const std::string& file, std::function<void()> changed) {
  GFile* f = g_file_new_for_path(file.c_str());
  GError* err = nullptr;
  GFileMonitor* monitor = g_file_monitor_file(f, G_FILE_MONITOR_NONE, nullptr, &err);
  g_object_unref(f);
  if (err) g_error_free(err);
  if (!monitor) return 0;  // nothing tells: the caller's own looks go on as before
  // The record sits behind a unique_ptr, so the address given to the signal stays valid until Stop
  // disconnects it.
  auto watched = std::make_unique<Watched>(Watched{monitor, std::move(changed)});
  g_signal_connect(monitor, "changed", G_CALLBACK(OnChanged), watched.get());
  const int id = next_++;
  watches_.emplace(id, std::move(watched));
  return id;
}

void GioFileWatch::Stop(int watch) {
  auto it = watches_.find(watch);
  if (it == watches_.end()) return;
  // Disconnected before the cancel so no signal can reach the record after it is erased.
  g_signal_handlers_disconnect_by_data(it->second->monitor, it->second.get());
  g_file_monitor_cancel(it->second->monitor);
  g_object_unref(it->second->monitor);
  watches_.erase(it);
}

// Every kind of change event calls the same function; the event type and files are not looked at.
void GioFileWatch::OnChanged(GFileMonitor*, void*, void*, int, void* watched) {
  // Copied first: the call may stop this very watch.
  std::function<void()> changed = static_cast<Watched*>(watched)->changed;
  // An empty function is skipped.
  if (changed) changed();
}

}  // namespace platform::gtk
