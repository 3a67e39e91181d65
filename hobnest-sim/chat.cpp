// Chat rooms: a frameset of the log over the input frame, the post of a line, the lobby.
#include "hobnest-sim/site.h"

namespace hobnest {

// A visitor who is not signed in posts under the kGuest name; a signed-in viewer posts under the
// nickname, not the ID.
std::string Sim::Impl::SpeakerName(const Ctx& c) const {
  return c.viewer ? c.viewer->nickname : std::string(kGuest);
}

namespace {

// The refresh period a chat page was asked for, in whole seconds (1 to 3600), or empty.
std::string RefreshSeconds(const std::string& asked) {
  // Anything but one to four digits is refused before stoi, so stoi cannot throw here. "0" and
  // "5000" pass this check but fall outside 1 to 3600 below and give empty, while "60" gives "60".
  if (asked.empty() || asked.size() > 4 ||
      asked.find_first_not_of("0123456789") != std::string::npos)
    return {};
  const int n = std::stoi(asked);
  return n >= 1 && n <= 3600 ? std::to_string(n) : std::string();
}

}  // namespace

Reply Sim::Impl::ChatRoom(Ctx& c) {
  const Member* owner = FindMember(c.Query("id"));
  if (!owner) return NoSuchHomepage(c);
  std::string id = Html(UrlPart(owner->id));
  // refresh=N: the log reloads itself every N seconds, as a busy room's log does.
  const std::string refresh = RefreshSeconds(c.Query("refresh"));
  // The log frame takes the rest of the height above a 44-pixel input frame. Only a checked
  // refresh is passed on to the log's address, so a value the log would refuse never reaches it.
  return {200, FramesetPage(kGenericTitle,
                            "<frameset rows=\"*,44\" frameborder=\"0\" border=\"0\">\n"
                            "<frame name=\"log\" src=\"/chat/log.jsp?id=" +
                                id + (refresh.empty() ? "" : "&amp;refresh=" + refresh) +
                                "\">\n"
                                "<frame name=\"input\" src=\"/chat/input.jsp?id=" +
                                id +
                                "\" scrolling=\"no\">\n"
                                "</frameset>")};
}

Reply Sim::Impl::ChatLog(Ctx& c) {
  const Member* owner = FindMember(c.Query("id"));
  if (!owner) return NoSuchHomepage(c);
  std::string body =
      "<div class=\"bd chat\">\n<h2>" + Html(owner->nickname) + "のチャットルーム</h2>\n";
  // operator[] makes an empty room for a member that has none, so viewing a log also adds entries
  // to rooms.
  const auto& lines = rooms[owner->id];
  if (lines.empty()) body += "<p>まだ発言はありません。</p>\n";
  for (auto it = lines.rbegin(); it != lines.rend(); ++it) {  // newest first
    body += "<p><b>" + Html(it->speaker) + "</b> &gt; " + Html(it->text) + " <small>(" + it->time +
            ")</small></p>\n";
  }
  body += "</div>";
  // Seconds become milliseconds by appending "000": refresh 30 gives a 30000 ms timeout.
  if (const std::string refresh = RefreshSeconds(c.Query("refresh")); !refresh.empty())
    body += "\n<script type=\"text/javascript\">setTimeout(function () { location.reload(); }, " +
            refresh + "000);</script>";
  return {200, Page(kGenericTitle, body)};
}

Reply Sim::Impl::ChatInputPage(const Member& owner, bool after_post) const {
  std::string body =
      "<form name=\"chat\" method=\"post\" action=\"/chat/say.jsp\" accept-charset=\"Shift_JIS\" "
      "style=\"margin:8px 12px\">\n"
      "<input type=\"hidden\" name=\"room\" value=\"" +
      Html(owner.id) +
      "\">\n"
      "発言: <input type=\"text\" name=\"chatctrl\" size=\"50\" maxlength=\"200\">\n"
      "</form>";
  // After a post, the input frame reloads its sibling log frame so the new line shows at once; the
  // check on parent.frames keeps the page working when it is opened outside the frameset.
  if (after_post) {
    body +=
        "\n<script type=\"text/javascript\">\n"
        "if (parent.frames['log']) parent.frames['log'].location.reload();\n"
        "</script>";
  }
  return {200, Page(kGenericTitle, body, "onload=\"document.chat.chatctrl.focus();\"")};
}

Reply Sim::Impl::ChatInput(Ctx& c) {
  const Member* owner = FindMember(c.Query("id"));
  if (!owner) return NoSuchHomepage(c);
  return ChatInputPage(*owner, false);
}

Reply Sim::Impl::ChatSay(Ctx& c) {
  // The room comes from the posted form's hidden field, not the query. An empty line is not
  // stored, but the form still comes back with the reload script.
  const Member* owner = FindMember(c.Form("room"));
  if (!owner) return NoSuchHomepage(c);
  std::string line = c.Form("chatctrl");
  if (!line.empty()) rooms[owner->id].push_back({SpeakerName(c), line, ClockText()});
  return ChatInputPage(*owner, true);
}

Reply Sim::Impl::ChatLobby(Ctx& c) {
  std::string body = "<h2>チャットロビー</h2>\n<ul>\n";
  // Every member gets a lobby entry with a line count, and rooms[] makes an empty room for each
  // member that had none.
  for (const auto& m : members) {
    body += "<li><a href=\"" + Html(HomepageAddress(m)) + "\" target=\"_blank\">" +
            Html(m.nickname) + "のチャットルーム</a> (" + std::to_string(rooms[m.id].size()) +
            " 発言)</li>\n";
  }
  body += "</ul>";
  return {200, Standard(c, {}, body)};
}

}  // namespace hobnest
