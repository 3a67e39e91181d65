// What the tabs' engines share (internal to platform/gtk/): the web context with its cookies and
// its TLS policy, the settings, the content manager with our scripts, the blank page that waits
// for the first page, the request gate, and which engine each view number belongs to.
#pragma once

#include <webkit2/webkit2.h>

#include <map>
#include <string>

#include "platform/gtk/gtk_services.h"
#include "platform/request_gate.h"

namespace platform::gtk {

class WebKitEngine;
class SandboxProbe;

// Whether WebKit's web-process sandbox can run on this machine: bubblewrap (MIRABO_BWRAP names
// another program to try in its place) starts a process in new namespaces, and the D-Bus proxy the
// sandbox puts between the web processes and the buses is there. Where either fails, WebKit
// would end the program at its first web process, so the sandbox is left off.
bool SandboxCanRun();

struct WebKitShared {
  // probe: the sandbox's probe, started earlier (nullptr: SandboxCanRun now).
  WebKitShared(const std::string& data_folder, SandboxProbe* probe);
  ~WebKitShared();
  WebKitShared(const WebKitShared&) = delete;
  WebKitShared& operator=(const WebKitShared&) = delete;

  // A report of our scripts, handed to the engine of the view it names.
  static void OnMessage(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer self);

  // Whether the web processes run in WebKit's sandbox (bubblewrap): the pages come from a site
  // any member writes into, so they see no more of the file system than WebKit gives them.
  // False where bubblewrap cannot run here (SandboxCanRun); the pages then run as before.
  bool sandboxed = false;
  WebKitWebContext* context = nullptr;
  WebKitSettings* settings = nullptr;
  WebKitUserContentManager* content = nullptr;
  std::map<long, WebKitEngine*> engines;
  long next_view = 0;
  int creating = 0;  // "create" requests being handled

  // The gate of written pages across the tabs (request_gate.h), timed on the GLib loop.
  GlibScheduler scheduler;
  platform::RequestGate gate{&scheduler};

  // Until the first page of the program has completed, a blank page waits: it needs a web
  // process of its own, whose start would take the cores from the page the member is waiting
  // for (the home tab's, at start-up; the site tab is sent to a blank page and then put behind
  // it). A view that has loaded nothing shows what a blank page shows. The blank page goes
  // ahead when a page has completed or ended, when its browser comes on screen, when no other
  // browser is loading a page, or after a while should the page never come
  // (config::kBlankPageGuardMs).
  bool page_completed = false;
  guint blank_check = 0;  // the idle check for blank pages with nothing to wait for
  guint blank_guard = 0;  // ends the wait should the page never come
  void HoldBlank();
  void ReleaseBlanks();
  static gboolean OnBlankCheck(gpointer self);
  static gboolean OnBlankGuard(gpointer self);
};

}  // namespace platform::gtk
