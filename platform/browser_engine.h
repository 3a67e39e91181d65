// One browser engine: the page of one tab. The WebBrowser control wraps it; the real backend is
// WebKitGTK, tests use an engine whose events they raise.
#pragma once

#include <memory>
#include <string>

#include "platform/document.h"

namespace platform {

class BrowserEngine;

// What a written page's submission means to the other browsers.
enum class WrittenPage {
  // An ordinary post (a status, a greeting): the other browsers go on as they are.
  Post,
  // The login: its answer sets the session cookie that the other browsers' pages are to be
  // fetched with, so their navigations and refreshes wait for it (at most 3 s).
  Login,
};

// What an engine reports. All on the GUI thread. Addresses and titles are Shift-JIS.
class BrowserEngineEvents {
 public:
  virtual ~BrowserEngineEvents() = default;
  // A navigation of the top document or of a frame is about to start; set cancel to stop it.
  // A navigation the program asks for with Navigate is reported before Navigate returns.
  virtual void BeforeNavigate(const std::string& url, bool& cancel) = 0;
  // A page asks for a new window. Return the engine to load it in (created related to this one
  // by the factory), or nullptr to let it open outside the program; set cancel to drop it.
  virtual BrowserEngine* NewWindow(const std::string& url, bool& cancel) = 0;
  virtual void TitleChange(const std::string& title) = 0;
  virtual void ProgressChange(int progress, int progress_max) = 0;
  // A document completed, in the top document or any frame (a frame that reloads reports again).
  virtual void DocumentComplete(const std::string& url) = 0;
  // The page closed its own window, or its web process ended: the browser has no document from
  // now on (until its next page comes). Reported before a load still owed completes.
  virtual void PageLost() = 0;
};

class BrowserEngine {
 public:
  virtual ~BrowserEngine() = default;
  virtual void SetEvents(BrowserEngineEvents* events) = 0;

  virtual void Navigate(const std::string& url) = 0;
  // The program is about to ask this browser, which has been asked for nothing yet, for this
  // page: the engine may start fetching it now (its web process, its connection). Nothing is
  // reported and nothing the program reads changes until Navigate asks for the same address,
  // which takes the fetch over (reported as any navigation, loaded once); a Navigate elsewhere
  // drops it. An engine may ignore it.
  virtual void Preload(const std::string& url) { (void)url; }
  virtual void Refresh() = 0;
  virtual void GoBack() = 0;
  virtual void GoForward() = 0;
  virtual std::string LocationUrl() = 0;
  // The current document; nullptr when the browser has no document: before it was first asked
  // to load a page, after its page closed its own window, after its web process ended (until
  // its next page comes). A browser asked for a page has a document at once, empty until its
  // first page completes.
  virtual Document* GetDocument() = 0;
  // Puts a generated page into the browser as its document, with base_url as its address, so
  // its form posts from the site's own origin with the browser's cookies. The page's script
  // submits the form; one written page gives exactly one submission, even if the browser is
  // refreshed while it is being submitted. Putting the page in is not a navigation (the
  // handler never sees it); its form's submission is.
  virtual void WritePage(const std::string& page, const std::string& base_url,
                         WrittenPage kind) = 0;
  // Inserts text into the focused field of whichever frame has the focus, as a paste would.
  virtual void InsertText(const std::string& text) = 0;
};

class BrowserFactory {
 public:
  virtual ~BrowserFactory() = default;
  // A new engine; related_to is the opener for a new window (nullptr otherwise). nullptr when
  // it cannot be created.
  virtual std::unique_ptr<BrowserEngine> Create(BrowserEngine* related_to) = 0;
  // Whether the pages run confined, unable to reach the member's files (the program folder
  // included) whatever their scripts try. False where the system cannot confine them.
  virtual bool PagesConfined() const { return false; }
};

}  // namespace platform
