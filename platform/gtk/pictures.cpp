#include "platform/gtk/pictures.h"

#include <cairo.h>
#include <gdk/gdk.h>
#include <gio/gio.h>
#include <glib/gstdio.h>

#include <algorithm>
#include <cctype>

#include "config.h"

namespace platform::gtk {

namespace {

// Reads bytes as a picture of a kind (GdkPixbuf's format name; nullptr: the kind the bytes
// show), stretched to width x height; nullptr when they are not one. The size is asked of the
// loader, so vector pictures are drawn at it; whatever comes out is stretched to it.
GdkPixbuf* DecodeAs(const char* kind, const gchar* bytes, gsize length, int width, int height) {
  GdkPixbufLoader* loader =
      kind ? gdk_pixbuf_loader_new_with_type(kind, nullptr) : gdk_pixbuf_loader_new();
  if (!loader) return nullptr;
  gdk_pixbuf_loader_set_size(loader, width, height);
  bool ok =
      gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(bytes), length, nullptr);
  // Closed in every case: a loader is not finalized open.
  ok = gdk_pixbuf_loader_close(loader, nullptr) && ok;
  GdkPixbuf* picture = ok ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
  if (picture &&
      (gdk_pixbuf_get_width(picture) != width || gdk_pixbuf_get_height(picture) != height)) {
    picture = gdk_pixbuf_scale_simple(picture, width, height, GDK_INTERP_BILINEAR);
  } else if (picture) {
    g_object_ref(picture);
  }
  g_object_unref(loader);
  return picture;
}

GdkPixbuf* DecodeFile(const char* kind, const std::string& file, int width, int height) {
  gchar* bytes = nullptr;
  gsize length = 0;
  if (!g_file_get_contents(file.c_str(), &bytes, &length, nullptr)) return nullptr;
  GdkPixbuf* picture = DecodeAs(kind, bytes, length, width, height);
  g_free(bytes);
  return picture;
}

std::string Extension(const std::string& file) {
  std::size_t dot = file.find_last_of("./");
  if (dot == std::string::npos || file[dot] != '.') return "";
  std::string ext = file.substr(dot + 1);
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext;
}

}  // namespace

// An EMF being drawn by the helper. It outlives an abandoned read until the helper has ended,
// so the helper's end never reaches a reader that is gone.
struct PictureReader::Helper {
  PictureReader* reader = nullptr;  // null once abandoned
  int width = 0, height = 0;
  Done done;
  std::string folder, output;  // the helper's own temporary folder and the SVG it writes
  GSubprocess* process = nullptr;
  guint deadline = 0;

  ~Helper() {
    if (deadline) g_source_remove(deadline);
    if (process) g_object_unref(process);
    if (!output.empty()) g_remove(output.c_str());
    if (!folder.empty()) g_rmdir(folder.c_str());
  }

  // Starts the helper; false when it could not be started.
  bool Launch(const std::string& file) {
    gchar* dir = g_dir_make_tmp("mirabo-picture-XXXXXX", nullptr);
    if (!dir) return false;
    folder = dir;
    g_free(dir);
    output = folder + "/picture.svg";
    gchar* absolute = g_canonicalize_filename(file.c_str(), nullptr);
    const std::string input = absolute;
    g_free(absolute);
    const gchar* argv[] = {"emf2svg-conv", "-i", input.c_str(), "-o", output.c_str(), nullptr};
    // What the converter says about a damaged file is no concern of the program's.
    process = g_subprocess_newv(argv,
                                static_cast<GSubprocessFlags>(G_SUBPROCESS_FLAGS_STDOUT_SILENCE |
                                                              G_SUBPROCESS_FLAGS_STDERR_SILENCE),
                                nullptr);
    return process != nullptr;
  }

  // The helper has ended: the picture it left, or nullptr.
  GdkPixbuf* Result(bool ended_well) {
    return ended_well ? DecodeFile("svg", output, width, height) : nullptr;
  }
};

void PictureReader::Start(const std::string& file, int width, int height, Done done) {
  Stop();
  const std::string ext = Extension(file);
  if (ext != "emf") {
    // A metafile is read as one whatever its first bytes are; other kinds as their bytes show.
    done(DecodeFile(ext == "wmf" ? "wmf" : nullptr, file, width, height));
    return;
  }
  auto helper = std::make_shared<Helper>();
  helper->width = width;
  helper->height = height;
  if (!helper->Launch(file)) {
    done(nullptr);
    return;
  }
  helper->reader = this;
  helper->done = std::move(done);
  helper->deadline = g_timeout_add_seconds(
      config::kPictureHelperSeconds,
      +[](gpointer data) -> gboolean {
        auto* h = static_cast<Helper*>(data);
        h->deadline = 0;
        g_subprocess_force_exit(h->process);
        return G_SOURCE_REMOVE;
      },
      helper.get());
  g_subprocess_wait_async(
      helper->process, nullptr,
      +[](GObject* process, GAsyncResult* result, gpointer data) {
        std::unique_ptr<std::shared_ptr<Helper>> keep(static_cast<std::shared_ptr<Helper>*>(data));
        Helper& h = **keep;
        bool ended = g_subprocess_wait_finish(G_SUBPROCESS(process), result, nullptr);
        bool well = ended && g_subprocess_get_if_exited(G_SUBPROCESS(process)) &&
                    g_subprocess_get_exit_status(G_SUBPROCESS(process)) == 0;
        if (h.deadline) {
          g_source_remove(h.deadline);
          h.deadline = 0;
        }
        if (!h.reader) return;
        Done done = std::move(h.done);
        GdkPixbuf* picture = h.Result(well);
        // The reader is free for the next read before done runs (done may start one).
        h.reader->helper_.reset();
        h.reader = nullptr;
        done(picture);
      },
      new std::shared_ptr<Helper>(helper));
  helper_ = std::move(helper);
}

void PictureReader::Stop() {
  if (!helper_) return;
  std::shared_ptr<Helper> h = std::move(helper_);
  h->reader = nullptr;
  h->done = nullptr;
  // The wait still ends (and cleans up) when the stopped helper has gone.
  g_subprocess_force_exit(h->process);
}

GdkPixbuf* StandInPicture(int width, int height) {
  width = std::max(width, 1);
  height = std::max(height, 1);
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 0.94, 0.94, 0.94);
  cairo_paint(cr);
  cairo_set_source_rgb(cr, 0.45, 0.45, 0.45);
  cairo_set_line_width(cr, 1);
  cairo_rectangle(cr, 0.5, 0.5, width - 1, height - 1);
  cairo_move_to(cr, 3, 3);
  cairo_line_to(cr, width - 3, height - 3);
  cairo_move_to(cr, width - 3, 3);
  cairo_line_to(cr, 3, height - 3);
  cairo_stroke(cr);
  cairo_destroy(cr);
  GdkPixbuf* picture = gdk_pixbuf_get_from_surface(surface, 0, 0, width, height);
  cairo_surface_destroy(surface);
  return picture;
}

GdkPixbuf* PictureFromBytes(const std::string& bytes, int width, int height) {
  return DecodeAs(nullptr, bytes.data(), bytes.size(), width, height);
}

std::vector<GdkPixbuf*> WindowIcons(const std::string& ico_bytes) {
  std::vector<GdkPixbuf*> icons;
  if (ico_bytes.empty()) return icons;
  for (int size : {32, 16}) {
    GdkPixbuf* icon = DecodeAs("ico", ico_bytes.data(), ico_bytes.size(), size, size);
    if (!icon) break;
    icons.push_back(icon);
  }
  if (icons.size() < 2) {
    for (GdkPixbuf* icon : icons) g_object_unref(icon);
    icons.clear();
  }
  return icons;
}

}  // namespace platform::gtk
