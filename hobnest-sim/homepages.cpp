// Homepages in frames, the top page, diaries, boards and the friends list.
#include "hobnest-sim/site.h"

namespace hobnest {

// A login link appears only for a visitor who is not signed in; after it come a link to each
// member's homepage and the fixed corner links.
Reply Sim::Impl::TopPage(Ctx& c) {
  std::string body =
      "<h2>ホブネストへようこそ</h2>\n"
      "<div class=\"box\">ホブネストは、日記と掲示板とチャットでつながるコミュニティです。";
  if (!c.viewer) {
    body +=
        "<br>メンバーの方は <a href=\"" + std::string(kGoLogin) + "\">ログイン</a> してください。";
  }
  body += "</div>\n<h2>メンバーのホームページ</h2>\n<ul>\n";
  for (const auto& m : members) {
    body += "<li><a href=\"" + Html(HomepageAddress(m)) + "\" target=\"_blank\">" +
            Html(m.nickname) + "</a> (" + Html(m.id) + ")</li>\n";
  }
  body +=
      "</ul>\n<h2>コーナー</h2>\n<ul>\n"
      "<li><a href=\"/buddy/buddy_list.jsp\">フレンド一覧</a></li>\n"
      "<li><a href=\"/ch/lobby.jsp\">チャットロビー</a></li>\n"
      "<li><a href=\"/msg/inbox.jsp\">メッセージ</a></li>\n"
      "<li><a href=\"/links.jsp\">ページ一覧</a></li>\n</ul>";
  return {200, Standard(c, kGenericTitle, body)};
}

// "/@" + ID: the member's homepage, a top frame over the member's chat room.

Reply Sim::Impl::Homepage(Ctx& c) {
  // The path is "/@" followed by the ID, so the ID starts at offset 2: "/@taro" looks up "taro".
  // substr(2) needs the path to be at least two bytes long, or it throws std::out_of_range.
  const Member* owner = FindMember(c.path.substr(2));
  if (!owner) return NoSuchHomepage(c);
  std::string id = Html(UrlPart(owner->id));
  // The top frame is a fixed 84 pixels and cannot be resized; the main frame opens the owner's
  // chat room, so a homepage shows its chat first.
  return {200, FramesetPage(
                   owner->nickname + "のホームページ",
                   "<frameset rows=\"84,*\" frameborder=\"0\" border=\"0\">\n"
                   "<frame name=\"hp_top\" src=\"/hp/top.jsp?id=" +
                       id +
                       "\" scrolling=\"no\" noresize>\n"
                       "<frame name=\"hp_main\" src=\"/chat/room.jsp?id=" +
                       id +
                       "\">\n"
                       "<noframes><body>フレーム対応のブラウザでご覧ください。</body></noframes>\n"
                       "</frameset>")};
}

Reply Sim::Impl::HomepageTop(Ctx& c) {
  const Member* owner = FindMember(c.Query("id"));
  if (!owner) return NoSuchHomepage(c);
  std::string body = std::string(kOpenMyhpScript) + Banner(c, true);
  body += "<div class=\"menu\"><b>" + Html(owner->nickname) + "</b> のホームページ ｜ " +
          "<a href=\"/diary/diary_list.jsp?homepage=" + Html(UrlPart(owner->id)) +
          "&amp;cpg=1\" target=\"_blank\">日記</a> ｜ メンバー:";
  // Every other member is linked, then the owner's extra links in stored order. An extra ID that
  // is not a member becomes a Member built from the ID alone, so it still links by ID. An ID that
  // is both a member and an extra link is linked twice, and so is the owner when listed among the
  // extras.
  for (const auto& m : members) {
    if (&m != owner) body += " " + OpenMyhpLink(m);
  }
  if (auto links = homepage_links.find(owner->id); links != homepage_links.end()) {
    for (const std::string& id : links->second) {
      const Member* linked = FindMember(id);
      body += " " + OpenMyhpLink(linked ? *linked : Member{id, {}, id});
    }
  }
  body += "</div>";
  return {200, Page(kGenericTitle, body)};
}

Reply Sim::Impl::DiaryList(Ctx& c) {
  const Member* owner = FindMember(c.Query("homepage"));
  if (!owner) return NoSuchHomepage(c);
  // The diary entries are fixed text, the same for every member; only the heading and the links
  // carry the owner.
  std::string nick = Html(owner->nickname), id = Html(UrlPart(owner->id));
  return {200, Standard(c, kGenericTitle,
                        "<h2>" + nick +
                            "の日記</h2>\n"
                            "<div class=\"box\"><b>今日のできごと</b><br>"
                            "いい天気だったので、少し遠回りして帰りました。</div>\n"
                            "<div class=\"box\"><b>はじめまして</b><br>日記をはじめました。</div>\n"
                            "<p><a href=\"/bbs/bbs_list.jsp?homepage=" +
                            id + "\">掲示板</a> ｜ <a href=\"/logs/logs_list.jsp?homepage=" + id +
                            "\">ログ</a> ｜ <a href=\"/@" + id + "\">ホームページへ戻る</a></p>")};
}

Reply Sim::Impl::BoardList(Ctx& c) {
  const Member* owner = FindMember(c.Query("homepage"));
  if (!owner) return NoSuchHomepage(c);
  std::string nick = Html(owner->nickname), id = Html(UrlPart(owner->id));
  // One fixed welcome post, signed with the owner's nickname, is the whole board.
  return {200,
          Standard(c, kGenericTitle,
                   "<h2>" + nick +
                       "の掲示板</h2>\n"
                       "<div class=\"box\"><b>1. ようこそ</b> (" +
                       nick +
                       ")<br>気軽に書き込んでください。</div>\n"
                       "<p><a href=\"/diary/diary_list.jsp?homepage=" +
                       id + "&amp;cpg=1\">日記</a> ｜ <a href=\"/logs/logs_list.jsp?homepage=" +
                       id + "\">ログ</a> ｜ <a href=\"/@" + id + "\">ホームページへ戻る</a></p>")};
}

Reply Sim::Impl::AlbumRead(Ctx& c) {
  const Member* owner = FindMember(c.Query("homepage"));
  if (!owner) return NoSuchHomepage(c);
  std::string nick = Html(owner->nickname), id = Html(UrlPart(owner->id));
  // seq_no and cpg are echoed from the query, escaped but unchecked, so any value shows as the
  // entry number and page; the entry text itself is fixed.
  return {200, Standard(c, kGenericTitle,
                        "<h2>" + nick + "のアルバム</h2>\n<div class=\"box\"><b>" +
                            Html(c.Query("seq_no")) +
                            ". サポート掲示板</b><br>Miraboの質問や要望はこちらへどうぞ。</div>\n"
                            "<p>ページ " +
                            Html(c.Query("cpg")) + " ｜ <a href=\"/@" + id +
                            "\">ホームページへ戻る</a></p>")};
}

Reply Sim::Impl::Friends(Ctx& c) {
  std::string body = std::string(kOpenMyhpScript) + "<h2>フレンド一覧</h2>\n<ul>\n";
  for (const auto& m : members) {
    // The viewer is left out by address; a visitor who is not signed in has a null viewer and so
    // sees every member.
    if (&m != c.viewer) body += "<li>" + OpenMyhpLink(m) + " (" + Html(m.id) + ")</li>\n";
  }
  body += "</ul>";
  return {200, Standard(c, kGenericTitle, body)};
}

}  // namespace hobnest
