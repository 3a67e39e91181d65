// The browser-engine contract on the fake engine. Its world plays the part of the pages and of
// hobnest-sim: it serves what the engines start to load, in order, raising what the page does
// (its frames' navigations, its title, its frames' and its own completion, a window it opens,
// closing its window, a written page's script submitting the form), on a virtual clock.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/contract/browser_engine_contract.h"
#include "tests/fake/fake_platform.h"

namespace {

using contract::Tab;
using fake::Engine;
using text::literals::operator""_sj;

// A page of hobnest-sim: what the cases read of it. Outer HTML is kept, as WebKit gives it, for
// the INPUT, A and SCRIPT elements only.
struct Page {
  std::string title = {};  // empty: none (the engine names such a page by its address)
  std::vector<std::string> frames = {};      // the frames' addresses on the site
  std::vector<fake::Element> elements = {};  // tag and outer HTML
  std::string opens = {};                    // a window it opens at its load
  bool closes = false;                       // it closes its window at its load
};

std::vector<fake::Element> Tags(std::initializer_list<const char*> tags) {
  std::vector<fake::Element> out;
  for (const char* t : tags) out.push_back({t, ""});
  return out;
}

// The head every page of the site has, then its body.
std::vector<fake::Element> Standard(std::vector<fake::Element> body, bool titled = true) {
  std::vector<fake::Element> out = titled ? Tags({"HTML", "HEAD", "META", "TITLE", "STYLE"})
                                          : Tags({"HTML", "HEAD", "META", "STYLE"});
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

const std::string kSite = "::: Hobnest :::";

std::string MyhpLink(const std::string& id, const std::string& nickname) {
  return "<a href=\"javascript:open_myhp('" + id + "')\">" + nickname + "</a>";
}

const std::map<std::string, Page>& SitePages() {
  static const std::map<std::string, Page> pages = {
      {"/",
       {kSite, {}, Standard(Tags({"BODY", "DIV", "A", "SPAN", "A", "DIV", "H2", "DIV", "A"}))}},
      {"/generic.jsp", {kSite, {}, Standard(Tags({"BODY", "DIV", "A", "DIV", "H2", "DIV"}))}},
      {"/notitle.jsp", {"", {}, Standard(Tags({"BODY", "DIV", "A", "DIV", "H2", "DIV"}), false)}},
      {"/opener.jsp",
       {"ウィンドウを開くページ"_sj,
        {},
        Standard(Tags({"BODY", "DIV", "P", "INPUT"})),
        "/generic.jsp"}},
      {"/selfclose.jsp?auto=1",
       {"閉じるページ"_sj, {}, Standard(Tags({"BODY", "DIV", "P"})), "", true}},
      {"/buddy/buddy_list.jsp", {kSite, {}, Standard(Tags({"BODY", "DIV", "H2", "UL"}))}},
      {"/@taro",
       {"太郎のホームページ"_sj,
        {"/hp/top.jsp?id=taro", "/chat/room.jsp?id=taro"},
        Standard(Tags({"FRAMESET", "FRAME", "FRAME", "NOFRAMES"}))}},
      {"/hp/top.jsp?id=taro",
       {kSite,
        {},
        Standard({{"BODY", ""},
                  {"SCRIPT",
                   "<script type=\"text/javascript\">\nfunction open_myhp(id) { "
                   "window.open('/@' + id, '_blank'); }\n</script>"},
                  {"DIV", ""},
                  {"A", "<a href=\"/\" target=\"_top\">ホブネスト</a>"_sj},
                  {"SPAN", ""},
                  {"A", "<a href=\"/member/login/goLogin.jsp\" target=\"_top\">ログイン</a>"_sj},
                  {"DIV", ""},
                  {"B", ""},
                  {"A",
                   "<a href=\"/diary/diary_list.jsp?homepage=taro&amp;cpg=1\" "
                   "target=\"_blank\">日記</a>"_sj},
                  {"A", MyhpLink("hanako", "花子"_sj)},
                  {"A", MyhpLink("jiro", "次郎"_sj)}})}},
      {"/chat/room.jsp?id=taro",
       {kSite,
        {"/chat/log.jsp?id=taro", "/chat/input.jsp?id=taro"},
        Standard(Tags({"FRAMESET", "FRAME", "FRAME"}))}},
      {"/chat/log.jsp?id=taro", {kSite, {}, Standard(Tags({"BODY", "DIV", "H2", "P"}))}},
      {"/chat/input.jsp?id=taro",
       {kSite,
        {},
        Standard(
            {{"BODY", ""},
             {"FORM", ""},
             {"INPUT", "<input type=\"hidden\" name=\"room\" value=\"taro\">"},
             {"INPUT", "<input type=\"text\" name=\"chatctrl\" size=\"50\" maxlength=\"200\">"}})}},
      // The answers to the forms.
      {"POST /member/login/login_login_e.jsp",
       {kSite,
        {},
        Standard(Tags({"BODY", "DIV", "A", "SPAN", "A", "A", "DIV", "H2", "P", "A", "A"}))}},
      {"POST /logs/logs_insert_e.jsp",
       {kSite, {}, Standard(Tags({"BODY", "DIV", "A", "SPAN", "A", "DIV", "DIV", "A"}))}},
  };
  return pages;
}

const Page& Lookup(const std::string& key) {
  static const Page blank{"", {}, Tags({"HTML", "HEAD", "BODY"})};
  static const Page missing{kSite, {}, Standard(Tags({"BODY", "DIV", "A", "DIV", "DIV"}))};
  if (key == "about:blank") return blank;
  const auto& pages = SitePages();
  if (auto it = pages.find(key); it != pages.end()) return it->second;
  // The site answers by path: a query it does not read changes nothing.
  std::size_t q = key.find('?');
  if (q != std::string::npos)
    if (auto it = pages.find(key.substr(0, q)); it != pages.end()) return it->second;
  return missing;
}

class FakeWorld {
 public:
  std::unique_ptr<Tab> NewTab(platform::BrowserEngine* related_to = nullptr) {
    return std::make_unique<Tab>(factory_.Create(related_to));
  }
  std::string Url(const std::string& path) const { return kOrigin + path; }
  std::string SilentUrl(const std::string& path) const { return kSilent + path; }

  bool Until(const std::function<bool()>& cond, int ms = 10000) {
    const std::int64_t end = scheduler_.now() + ms;
    for (;;) {
      if (cond()) return true;
      if (Step()) continue;
      if (scheduler_.now() >= end) return false;
      scheduler_.Advance(10);
    }
  }

  void FollowLink(Tab& tab, const std::string& href) { Of(tab).BeforeNavigate(Url(href)); }

  void ReloadFrame(Tab& tab, const std::string& path) {
    Engine& e = Of(tab);
    auto it = shown_.find(&e);
    if (it == shown_.end()) return;
    fake::Document* frame = Find(*it->second, path);
    if (!frame || e.BeforeNavigate(Url(path), Engine::Target::Frame)) return;
    requests_.push_back("GET " + path);
    frame->elements.clear();
    frame->frames.clear();
    Fill(e, *it->second, *frame, Lookup(path));
    e.CompleteFrame(Url(path), it->second->Snapshot());
  }

  void EndWebProcess(Tab& tab) { Of(tab).EndWebProcess(); }

  std::vector<std::string> Requests() const { return requests_; }

 private:
  static inline const std::string kOrigin = "http://hobnest.test";
  static inline const std::string kSilent = "http://silent.test";

  static Engine& Of(Tab& tab) { return static_cast<Engine&>(*tab.engine); }

  // One thing a page or the site does; false when nothing is left to do now.
  bool Step() {
    for (Engine* e : std::vector<Engine*>(factory_.live)) {
      if (!factory_.alive(e)) continue;
      if (e->deciding()) {
        e->Decide();
        return true;
      }
      // Only the last load arrives: a later one replaced the others.
      std::size_t& served = served_[e->serial];
      if (served < e->loads.size()) {
        Engine::Load load = e->loads.back();
        served = e->loads.size();
        Serve(*e, load);
        return true;
      }
    }
    return false;
  }

  void Serve(Engine& e, const Engine::Load& load) {
    if (load.kind == Engine::Load::Kind::Written) {
      e.Submit();  // the page's script
      return;
    }
    if (load.url.rfind(kSilent, 0) == 0) return;  // never answered
    std::string key = load.url;
    if (key.rfind(kOrigin, 0) == 0) {
      key = key.substr(kOrigin.size());
      const std::string request = (load.kind == Engine::Load::Kind::Post ? "POST " : "GET ") + key;
      requests_.push_back(request);
      if (load.kind == Engine::Load::Kind::Post) key = request;
    }
    const Page& page = Lookup(key);
    pages_.push_back(std::make_unique<fake::Document>());
    fake::Document& root = *pages_.back();
    shown_[&e] = &root;
    paths_[&root] = key;
    e.Commit(load.url);
    e.Progress(10, 100);
    if (!page.title.empty()) e.Title(page.title);
    Fill(e, root, root, page);
    e.Complete(load.url, root.Snapshot());
    if (page.title.empty()) e.Title(load.url);
    e.Progress(-1, 100);
    if (!page.opens.empty()) e.NewWindow(Url(page.opens));
    if (page.closes) e.CloseWindow();
  }

  // Puts the page's elements into doc, then its frames: each frame's navigation is reported,
  // and a frame completes after the frames it holds.
  void Fill(Engine& e, fake::Document& root, fake::Document& doc, const Page& page) {
    for (const fake::Element& el : page.elements) doc.AddElement(el.tag, el.outer);
    for (const std::string& path : page.frames) {
      fake::Document* frame = doc.AddFrame();
      paths_[frame] = path;
      if (e.BeforeNavigate(Url(path), Engine::Target::Frame)) continue;  // an empty frame
      requests_.push_back("GET " + path);
      Fill(e, root, *frame, Lookup(path));
      e.CompleteFrame(Url(path), root.Snapshot());
    }
  }

  fake::Document* Find(fake::Document& doc, const std::string& path) {
    if (paths_[&doc] == path) return &doc;
    for (auto& slot : doc.frames)
      if (fake::Document* found = Find(*slot.doc, path)) return found;
    return nullptr;
  }

  fake::Scheduler scheduler_;
  fake::BrowserFactory factory_{&scheduler_};
  std::map<int, std::size_t> served_;  // how many of an engine's loads were seen, by serial
  // Every page served stays, so a snapshot's rewrite always has its page to land on.
  std::vector<std::unique_ptr<fake::Document>> pages_;
  std::map<const Engine*, fake::Document*> shown_;
  std::map<const fake::Document*, std::string> paths_;
  std::vector<std::string> requests_;
};

}  // namespace

namespace contract {
INSTANTIATE_TYPED_TEST_SUITE_P(Fake, BrowserEngineContract, FakeWorld);
}  // namespace contract
