// Login and logout: the login form, the login handler with its session cookie, logout.
#include <cstdio>

#include "hobnest-sim/site.h"

namespace hobnest {

// Two draws of rng, each printed as 16 hex digits, make a 32-character token, which the 40-byte
// buffer holds with its terminator.
std::string Sim::Impl::NewToken() {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%016llx%016llx", static_cast<unsigned long long>(rng()),
                static_cast<unsigned long long>(rng()));
  return buf;
}

Reply Sim::Impl::LoginForm(Ctx& c) {
  return {
      200,
      Standard(c, "ログイン",
               "<h2>ログイン</h2>\n<form method=\"post\" action=\"" + std::string(kLoginHandler) +
                   "\" accept-charset=\"Shift_JIS\" class=\"box\">\n"
                   "ＩＤ <input type=\"text\" name=\"id\" size=\"16\"><br>\n"
                   "パスワード <input type=\"password\" name=\"password\" size=\"16\"><br>\n"
                   "<input type=\"submit\" value=\"ログイン\">\n</form>")};
}

Reply Sim::Impl::Login(Ctx& c) {
  const Member* m = FindMember(c.Form("id"));
  // An unknown ID and a wrong password give the same page, so the reply does not tell which one
  // failed.
  if (!m || m->password != c.Form("password")) {
    return {200, Standard(c, kGenericTitle,
                          "<div class=\"box err\">IDまたはパスワードが違います。</div>\n"
                          "<p><a href=\"" +
                              std::string(kGoLogin) + "\">ログイン画面へ戻る</a></p>")};
  }
  // A member listed in elsewhere is turned away with a redirect to kNickInUse before any session
  // is made.
  if (elsewhere.count(m->id)) {
    Reply r{302, Standard(c, kGenericTitle, "<p>ログインできませんでした。</p>")};
    r.location = std::string(kNickInUse);
    return r;
  }
  std::string token = NewToken();
  sessions[token] = m->id;
  // The viewer is set before Standard is called, so this reply is built with the new member as
  // viewer.
  c.viewer = m;
  Reply r{200, Standard(c, kGenericTitle,
                        "<h2>ようこそ、" + Html(m->nickname) +
                            " さん</h2>\n"
                            "<p><a href=\"" +
                            Html(HomepageAddress(*m)) +
                            "\">マイホームへ</a> ｜ <a href=\"/\">トップへ</a></p>")};
  r.set_cookie = std::string(kSessionCookie) + "=" + token + "; Path=/";
  return r;
}

Reply Sim::Impl::Logout(Ctx& c) {
  for (auto it = sessions.begin(); it != sessions.end();) {
    // Every session of the viewer's member is removed, not only the one whose cookie came with
    // this request; with no viewer, nothing is removed.
    it = (c.viewer && it->second == c.viewer->id) ? sessions.erase(it) : std::next(it);
  }
  c.viewer = nullptr;
  return {200, Standard(c, kGenericTitle, "<p>ログアウトしました。</p>")};
}

}  // namespace hobnest
