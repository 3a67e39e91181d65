// Guestbooks ("logs"): the posts, the form with the visitor's avatar code, the post handler
// and the ways a guestbook refuses a post.
#include <cstdio>

#include "hobnest-sim/site.h"

namespace hobnest {

// Three seeded IDs get fixed codes. Any other member gets "MB" and its 1-based place in members,
// padded to four digits, so the third entry gives MB0003. m must be an element of members for the
// pointer subtraction to give a position.
std::string Sim::Impl::AvatarOf(const Member& m) const {
  static const std::map<std::string, std::string, std::less<>> seeded = {
      {"taro", "TR7Q2K"}, {"hanako", "HN3B8X"}, {"jiro", "JR9W4M"}};
  if (auto it = seeded.find(m.id); it != seeded.end()) return it->second;
  char buf[16];
  std::snprintf(buf, sizeof buf, "MB%04d", static_cast<int>(&m - members.data()) + 1);
  return buf;
}

std::string Sim::Impl::GuestbookBody(const Ctx& c, const Member& owner) {
  std::string id = Html(UrlPart(owner.id));
  std::string body = "<h2>" + Html(owner.nickname) + "のログ</h2>\n<div class=\"box chat\">\n";
  // guestbooks[] adds an empty book for an owner that has none.
  const auto& book = guestbooks[owner.id];
  if (book.empty()) body += "<p>まだ書き込みはありません。</p>\n";
  for (auto it = book.rbegin(); it != book.rend(); ++it) {  // newest first
    const Member* writer = FindMember(it->writer_id);
    std::string avatar;
    // An avatar shows only when the stored code equals the writer's current code with "11"
    // appended, as the form's script writes it. A post whose writer is no longer a member, or
    // whose code differs, shows without one.
    if (writer && it->avatar == AvatarOf(*writer) + "11")
      avatar = "<span class=\"avatar\">[" + Html(AvatarOf(*writer)) + "]</span> ";
    body += "<p>" + avatar + "<b>" + Html(it->writer) + "</b> &gt; " + Html(it->message) +
            " <small>(" + it->time + ")</small></p>\n";
  }
  body += "</div>\n";
  if (c.viewer) {
    // When avatar_codes_withheld is set, the form carries no avatar field, so its posts match no
    // avatar when shown.
    const std::string avatar_script =
        avatar_codes_withheld ? std::string()
                              : "<script type=\"text/javascript\">\n"
                                "document.write(\"<input type='hidden' name='avatar' value='" +
                                    AvatarOf(*c.viewer) +
                                    "\" + \"11'>\");\n"
                                    "</script>\n";
    // Only a signed-in viewer gets the post form; its hidden homepage field names the book that
    // the insert handler writes to.
    body +=
        "<form name=\"logs\" method=\"post\" action=\"/logs/logs_insert_e.jsp\" "
        "accept-charset=\"Shift_JIS\" class=\"box\">\n"
        "<input type=\"hidden\" name=\"homepage\" value=\"" +
        Html(owner.id) +
        "\"><input type=\"hidden\" name=\"cpg\" value=\"1\">\n"
        "<input type=\"text\" name=\"message\" size=\"50\" maxlength=\"1500\">\n" +
        avatar_script + "<input type=\"submit\" value=\"書き込む\">\n</form>\n";
  }
  body += "<p><a href=\"/@" + id +
          "\">ホームページへ戻る</a> ｜ <a href=\"/logs/logs_list.jsp?homepage=" + id +
          "\">ログを見る</a></p>";
  return body;
}

Reply Sim::Impl::GuestbookInsert(Ctx& c) {
  const Member* owner = FindMember(c.Form("homepage"));
  if (!owner) return NoSuchHomepage(c);
  if (!c.viewer) {
    return {200, Standard(c, kGenericTitle,
                          "<div class=\"box err\">ログインしてください。</div>\n<p><a href=\"" +
                              std::string(kGoLogin) + "\">ログイン</a></p>")};
  }
  // A refusing guestbook stores nothing and answers in one of three shapes; None shares BareBody's
  // unframed plain page.
  if (auto refusal = refusing_guestbooks.find(owner->id); refusal != refusing_guestbooks.end()) {
    const std::string back =
        "<p><a href=\"/@" + Html(UrlPart(owner->id)) + "\">ホームページへ戻る</a></p>";
    switch (refusal->second) {
      case Sim::Refusal::ScriptAndText:
        return {200, Standard(c, kGenericTitle,
                              "<script type=\"text/javascript\">alert(\"権限がないです\");"
                              "</script>\n<div class=\"box err\">権限がないです。</div>\n" +
                                  back)};
      case Sim::Refusal::Paragraph:
        return {200, Standard(c, kGenericTitle, "<p>このログには権限がないです。</p>\n" + back)};
      case Sim::Refusal::BareBody:
      case Sim::Refusal::None:
        return {200, Page(kGenericTitle, "権限がないです")};
    }
  }
  // An empty message stores nothing but still shows the guestbook, as the list page does. The
  // avatar is stored as sent, unchecked, and is compared only when shown.
  std::string message = c.Form("message");
  if (!message.empty()) {
    guestbooks[owner->id].push_back(
        {c.viewer->id, c.viewer->nickname, message, c.Form("avatar"), ClockText()});
  }
  return {200, Standard(c, kGenericTitle, GuestbookBody(c, *owner))};
}

Reply Sim::Impl::GuestbookList(Ctx& c) {
  const Member* owner = FindMember(c.Query("homepage"));
  if (!owner) return NoSuchHomepage(c);
  return {200, Standard(c, kGenericTitle, GuestbookBody(c, *owner))};
}

}  // namespace hobnest
