// The page frame of every page: the head with the era's META and a little CSS, the body, the
// banner with the login state, and the frame of the site's standard pages.
#include <string>

#include "hobnest-sim/site.h"

namespace hobnest {
namespace {

// Inlined into the head of every page, so styling needs no second request; its class names (.hd,
// .bd, .box, .err, .ad, .chat, .menu) are the ones Banner, Standard and the fixed route bodies
// use.
constexpr std::string_view kStyle = R"(<style type="text/css">
body { margin: 0; background: #fbf7ee; color: #3d2b1f; font-family: sans-serif; font-size: 14px; }
a { color: #8a4b14; }
.hd { background: #7e573d; color: #fff; padding: 6px 12px; font-size: 18px; font-weight: bold; }
.hd a { color: #fff; text-decoration: none; }
.hd .login { float: right; font-size: 12px; font-weight: normal; padding-top: 4px; }
.bd { padding: 8px 14px; }
h2 { color: #7e573d; font-size: 16px; border-bottom: 1px solid #d8c3a5; padding-bottom: 2px; }
.box { background: #fff; border: 1px solid #d8c3a5; padding: 8px 10px; margin: 8px 0; }
.menu { padding: 4px 12px; background: #efe4d0; font-size: 13px; }
.err { color: #b00020; font-weight: bold; }
.chat p { margin: 2px 0; }
.chat small { color: #9a8570; }
.ad { background: #fff3c4; border: 2px dashed #d9a400; padding: 12px; text-align: center; }
</style>
)";

// Shared by Page and FramesetPage. The META names Shift_JIS because Serve converts each reply's
// UTF-8 html to Shift_JIS before sending it.
std::string Head(std::string_view title) {
  std::string h =
      "<html><head>\n"
      "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=Shift_JIS\">\n";
  // An empty title drops the TITLE element altogether rather than writing an empty one;
  // "/notitle.jsp" relies on this.
  if (!title.empty()) h += "<title>" + Html(title) + "</title>\n";
  h += kStyle;
  h += "</head>\n";
  return h;
}

}  // namespace

// body_attrs goes into the BODY tag verbatim after one space, e.g. "onload=\"window.close();\""
// gives <body onload="window.close();">; body is inserted unescaped, so callers pass finished
// HTML.
std::string Page(std::string_view title, std::string_view body, std::string_view body_attrs) {
  std::string p = Head(title) + "<body";
  if (!body_attrs.empty()) p += " " + std::string(body_attrs);
  p += ">\n";
  p += body;
  p += "\n</body></html>\n";
  return p;
}

// A frameset page has no BODY: the frameset markup follows the head directly.
std::string FramesetPage(std::string_view title, std::string_view frameset) {
  return Head(title) + std::string(frameset) + "\n</html>\n";
}

const std::string_view kOpenMyhpScript =
    "<script type=\"text/javascript\">\n"
    "function open_myhp(id) { window.open('/@' + id, '_blank'); }\n"
    "</script>\n";

// The ID sits inside a JavaScript string inside an href attribute, so it goes through Js first and
// Html second; the nickname is link text and needs only Html.
std::string OpenMyhpLink(const Member& m) {
  return "<a href=\"javascript:open_myhp('" + Html(Js(m.id)) + "')\">" + Html(m.nickname) + "</a>";
}

// e.g. "hanako" gives "/@hanako", which the "/@" prefix route serves.
std::string HomepageAddress(const Member& m) { return "/@" + UrlPart(m.id); }

// With in_frame, every link gets target="_top", so a click replaces the whole frameset instead of
// only the frame holding the banner.
std::string Sim::Impl::Banner(const Ctx& c, bool in_frame) const {
  std::string target = in_frame ? " target=\"_top\"" : "";
  std::string s = "<div class=\"hd\"><a href=\"/\"" + target + ">ホブネスト</a>";
  s += "<span class=\"login\">";
  if (c.viewer) {
    s += "ログイン中: " + Html(c.viewer->nickname) + " ｜ <a href=\"" +
         Html(HomepageAddress(*c.viewer)) + "\"" + target + ">マイホーム</a> ｜ <a href=\"" +
         std::string(kLogout) + "\"" + target + ">ログアウト</a>";
  } else {
    s += "<a href=\"" + std::string(kGoLogin) + "\"" + target + ">ログイン</a>";
  }
  s += "</span></div>\n";
  return s;
}

std::string Sim::Impl::Standard(const Ctx& c, std::string_view title, std::string_view body,
                                std::string_view body_attrs) const {
  return Page(title, Banner(c) + "<div class=\"bd\">\n" + std::string(body) + "\n</div>",
              body_attrs);
}

// Every variant answers with status 200, so a client can tell them apart only by the notice text;
// Missing is the default until SetNoHomepageAnswer changes it.
Reply Sim::Impl::NoSuchHomepage(const Ctx& c) const {
  const char* notice = "指定したIDのホームページは存在しません。";
  if (no_homepage == Sim::NoHomepage::Error)
    notice = "エラーが発生しました。しばらくしてからもう一度お試しください。";
  else if (no_homepage == Sim::NoHomepage::Forbidden)
    notice = "権限がありません。このホームページは公開されていません。";
  return {200, Standard(c, kGenericTitle,
                        "<div class=\"box\">" + std::string(notice) +
                            "</div>\n<p><a href=\"/\">ホブネストのトップへ</a></p>")};
}

}  // namespace hobnest
