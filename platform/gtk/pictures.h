// Pictures for the renderer: picture files read at a control's size, the stand-in shown for one
// that cannot be drawn, and a window's icons from the bytes of an icon file.
//
// Everything GdkPixbuf reads is read at once, in this process: icons, bitmaps, Windows
// metafiles (WMF, through the metafile loader of libwmf) and the rest. An enhanced metafile
// (.emf) becomes SVG through emf2svg-conv, a helper program in a process of its own, and that is
// read here: the EMF library exports a function under the same name as one of libwmf's, so the
// two cannot share a process, and a helper that hangs or crashes on a damaged file costs only
// its picture.
#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform::gtk {

class PictureReader {
 public:
  // The picture (a new reference that the receiver owns), or nullptr when the file cannot be
  // drawn.
  using Done = std::function<void(GdkPixbuf* picture)>;

  PictureReader() = default;
  ~PictureReader() { Stop(); }
  PictureReader(const PictureReader&) = delete;
  PictureReader& operator=(const PictureReader&) = delete;

  // Reads a picture file (a file name, as GLib takes it) stretched to width x height, and hands
  // it to done: before Start returns for a picture read here, from the main loop for an EMF.
  // A read still going is abandoned first.
  void Start(const std::string& file, int width, int height, Done done);
  // Abandons a read still going: its helper is stopped and its done never runs.
  void Stop();
  // Whether a helper is still drawing an EMF. A helper that takes longer than
  // config::kPictureHelperSeconds is stopped, and its picture counts as one that cannot be drawn.
  bool busy() const { return helper_ != nullptr; }

 private:
  struct Helper;
  std::shared_ptr<Helper> helper_;
};

// A picture built into the program (the bytes of a picture file of a kind GdkPixbuf reads),
// stretched to width x height: a new reference, or nullptr when the bytes are no picture.
GdkPixbuf* PictureFromBytes(const std::string& bytes, int width, int height);

// What a picture that cannot be drawn shows instead: a framed grey square with a cross, so the
// control is never blank. A new reference.
GdkPixbuf* StandInPicture(int width, int height);

// A window's big (32 x 32) and small (16 x 16) icons, drawn from the bytes of an icon file (new
// references, the big one first); empty when the bytes are no icon.
std::vector<GdkPixbuf*> WindowIcons(const std::string& ico_bytes);

}  // namespace platform::gtk
