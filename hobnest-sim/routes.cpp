// The routes: which page answers a request (the fixed pages are rows of the table), and the
// request's way from the server to its page and back.
#include <httplib.h>

#include "hobnest-sim/site.h"
#include "text/sjis.h"

namespace hobnest {

// Only "auto=1" closes the window by itself, through an onload attribute on BODY; any other value,
// or no auto at all, shows a button that closes it.
Reply Sim::Impl::SelfClose(Ctx& c) {
  bool automatic = c.Query("auto") == "1";
  return {
      200,
      Standard(c, "閉じるページ",
               automatic ? "<p>このウィンドウは自動的に閉じます。</p>"
                         : "<p>ボタンを押すとこのウィンドウを閉じます。</p>\n"
                           "<input type=\"button\" value=\"閉じる\" onclick=\"window.close();\">",
               automatic ? "onload=\"window.close();\"" : "")};
}

// A function-local static, so the table is built once and its initialisation is thread-safe.
// Dispatch takes the first matching row, which makes row order significant. A row with a null
// handler is a fixed page whose title, body and body_attrs go to Standard; an empty title yields a
// page without TITLE. GET on kGoLogin and on kLoginHandler both show the login form, and only POST
// on kLoginHandler logs in.
const std::vector<Sim::Impl::Route>& Sim::Impl::Routes() {
  static const std::vector<Route> routes = {
      {"GET", "/", false, &Impl::TopPage},
      {"GET", "/@", true, &Impl::Homepage},
      {"GET", "/hp/top.jsp", false, &Impl::HomepageTop},
      {"GET", "/chat/room.jsp", false, &Impl::ChatRoom},
      {"GET", "/chat/log.jsp", false, &Impl::ChatLog},
      {"GET", "/chat/input.jsp", false, &Impl::ChatInput},
      {"POST", "/chat/say.jsp", false, &Impl::ChatSay},
      {"GET", "/diary/diary_list.jsp", false, &Impl::DiaryList},
      {"GET", "/bbs/bbs_list.jsp", false, &Impl::BoardList},
      {"POST", "/logs/logs_insert_e.jsp", false, &Impl::GuestbookInsert},
      {"GET", "/logs/logs_list.jsp", false, &Impl::GuestbookList},
      {"GET", "/buddy/buddy_list.jsp", false, &Impl::Friends},
      {"GET", "/ch/lobby.jsp", false, &Impl::ChatLobby},
      {"GET",
       "/pop/ad.jsp",
       false,
       nullptr,
       {},
       "<div class=\"ad\"><b>ホブネスト プレミアム会員 募集中！</b><br>"
       "今なら最初の一か月は無料です。<br><br>"
       "<input type=\"button\" value=\"閉じる\" onclick=\"window.close();\"></div>"},
      {"GET",
       "/msg/inbox.jsp",
       false,
       nullptr,
       {},
       "<h2>メッセージ</h2>\n<div class=\"box\">新しいメッセージはありません。</div>"},
      {"GET", "/generic.jsp", false, nullptr, kGenericTitle,
       "<h2>お知らせ</h2>\n<div "
       "class=\"box\">ホブネストをご利用いただきありがとうございます。</div>"},
      {"GET",
       "/notitle.jsp",
       false,
       nullptr,
       {},
       "<h2>タイトルのないページ</h2>\n<div "
       "class=\"box\">このページにはタイトルがありません。</div>"},
      {"GET", "/opener.jsp", false, nullptr, "ウィンドウを開くページ",
       "<p>このページは開いたときに新しいウィンドウを一つ開きます。</p>\n"
       "<input type=\"button\" value=\"もう一つ開く\" onclick=\"window.open('/generic.jsp');\">",
       "onload=\"window.open('/generic.jsp');\""},
      {"GET", "/selfclose.jsp", false, &Impl::SelfClose},
      {"GET", "/album/album_read.jsp", false, &Impl::SupportBoard},
      {"GET", "/links.jsp", false, nullptr, "ページ一覧",
       "<h2>ページ一覧</h2>\n<ul>\n"
       "<li><a href=\"/buddy/buddy_list.jsp\" target=\"_blank\">フレンド一覧</a></li>\n"
       "<li><a href=\"/ch/lobby.jsp\" target=\"_blank\">チャットロビー</a></li>\n"
       "<li><a href=\"/pop/ad.jsp\" target=\"_blank\">広告</a></li>\n"
       "<li><a href=\"/msg/inbox.jsp\" target=\"_blank\">メッセージ</a></li>\n"
       "<li><a href=\"/generic.jsp\" target=\"_blank\">お知らせ</a></li>\n"
       "<li><a href=\"/notitle.jsp\" target=\"_blank\">タイトルのないページ</a></li>\n"
       "<li><a href=\"/links.jsp\" target=\"_blank\">ページ一覧（このページ）</a></li>\n"
       "<li><a href=\"/@hanako\" target=\"_blank\">花子のホームページ</a></li>\n"
       "<li><a href=\"/opener.jsp\" target=\"_blank\">ウィンドウを開くページ</a></li>\n"
       "<li><a href=\"/selfclose.jsp\" target=\"_blank\">閉じるページ（ボタン）</a></li>\n"
       "<li><a href=\"/selfclose.jsp?auto=1\" target=\"_blank\">閉じるページ（自動）</a></li>\n"
       "</ul>"},
      {"GET", kGoLogin, false, &Impl::LoginForm},
      {"GET", kLoginHandler, false, &Impl::LoginForm},
      {"POST", kLoginHandler, false, &Impl::Login},
      {"GET", kNickInUse, false, nullptr, "ログインエラー",
       "<div class=\"box err\">このIDは現在ほかの場所でログインしています。</div>\n"
       "<p>しばらくしてからもう一度ログインしてください。</p>"},
      {"GET", kLogout, false, &Impl::Logout},
  };
  return routes;
}

// Rows are tried in table order and the first row whose method and path match wins. HEAD never
// reaches this point as HEAD, because Serve has already turned it into GET.
Reply Sim::Impl::Dispatch(Ctx& c) {
  for (const auto& r : Routes()) {
    if (r.method != c.method) continue;
    // rfind(path, 0) == 0 is a starts-with test: "/@hanako" matches the "/@" row, while an exact
    // row needs the whole decoded path.
    bool match = r.prefix ? c.path.rfind(r.path, 0) == 0 : c.path == r.path;
    if (!match) continue;
    if (r.handler) return (this->*r.handler)(c);
    return {200, Standard(c, r.title, r.body, r.body_attrs)};
  }
  // Any path or method that no row matches gets a 404, still wrapped in the site's banner and
  // frame.
  return {404, Standard(c, kGenericTitle, "<div class=\"box err\">ページが見つかりません。</div>")};
}

// The target is split and the headers are read before the lock is taken; everything that touches
// shared state (sessions, members, logs, handlers) runs under mu, so only one request at a time
// runs its handler.
void Sim::Impl::Serve(const httplib::Request& req, httplib::Response& res) {
  std::string_view target = req.target;
  // For "/selfclose.jsp?auto=1", q is 14, the path part is "/selfclose.jsp" and raw_query is
  // "auto=1"; with no "?", substr(0, npos) keeps the whole target.
  size_t q = target.find('?');
  std::string raw_query = q == std::string_view::npos ? "" : std::string(target.substr(q + 1));
  std::string cookie = req.get_header_value("Cookie");
  // A starts-with test, so "application/x-www-form-urlencoded; charset=..." also counts. Other
  // POSTs get an empty form and are not recorded in posts.
  bool is_form =
      req.method == "POST" &&
      req.get_header_value("Content-Type").rfind("application/x-www-form-urlencoded", 0) == 0;

  std::lock_guard<std::mutex> lock(mu);
  Ctx c;
  // Mapping HEAD to GET spares the route table HEAD rows; the request log still records the method
  // as received.
  c.method = req.method == "HEAD" ? "GET" : req.method;
  c.path = AddressText(PercentDecode(target.substr(0, q), false));
  c.query = ParseQuery(raw_query);
  if (is_form) c.form = ParseForm(req.body);
  // A missing cookie, or a token not in sessions, leaves viewer null; so does a token whose member
  // FindMember cannot find.
  if (auto it = sessions.find(CookieValue(cookie, kSessionCookie)); it != sessions.end()) {
    c.viewer = FindMember(it->second);
  }
  // Logged before dispatch, so requests that end in a 404 appear in the log too.
  requests.push_back({req.method, c.path, raw_query, cookie, req.get_header_value("User-Agent")});

  Reply reply = Dispatch(c);
  // Recorded only after the handler has run, with the body exactly as received alongside the
  // decoded fields.
  if (is_form) posts.push_back({c.path, c.form, req.body, cookie});

  res.status = reply.status;
  if (!reply.location.empty()) res.set_header("Location", reply.location);
  if (!reply.set_cookie.empty()) res.set_header("Set-Cookie", reply.set_cookie);
  // Reply html is UTF-8 throughout the handlers; this is its single conversion to Shift_JIS,
  // matching the META that Head writes.
  res.set_content(text::ToSjis(reply.html), "text/html; charset=Shift_JIS");
}

}  // namespace hobnest
