// What a browser engine reports, recorded for the tests that drive engines: the contract suite
// (browser_engine_contract.h) and the tests of WebKitEngine alone.
#pragma once

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/browser_engine.h"

namespace contract {

// Records what an engine reports, and answers as a case tells it.
struct Recorder : platform::BrowserEngineEvents {
  std::vector<std::string> navigations, titles, completes, new_windows;
  std::vector<std::pair<int, int>> progress;
  std::function<bool(const std::string&)> cancel = [](const std::string&) { return false; };
  std::function<platform::BrowserEngine*(const std::string&, bool&)> new_window =
      [](const std::string&, bool&) -> platform::BrowserEngine* { return nullptr; };
  std::function<void(const std::string&)> on_complete;
  int lost = 0;  // how many times the page was reported lost

  void BeforeNavigate(const std::string& url, bool& c) override {
    navigations.push_back(url);
    c = cancel(url);
  }
  platform::BrowserEngine* NewWindow(const std::string& url, bool& c) override {
    new_windows.push_back(url);
    return new_window(url, c);
  }
  void TitleChange(const std::string& title) override { titles.push_back(title); }
  void ProgressChange(int p, int max) override { progress.push_back({p, max}); }
  void DocumentComplete(const std::string& url) override {
    completes.push_back(url);
    if (on_complete) on_complete(url);
  }

  void PageLost() override { ++lost; }

  int Completions(const std::string& url) const {
    return static_cast<int>(std::count(completes.begin(), completes.end(), url));
  }
  bool Completed(const std::string& url) const { return Completions(url) > 0; }
  bool Navigated(const std::string& url) const {
    return std::find(navigations.begin(), navigations.end(), url) != navigations.end();
  }
};

}  // namespace contract
