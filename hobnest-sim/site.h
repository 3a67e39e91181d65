// The stand-in site's inside (internal): what it keeps, what a page sees of its request, and
// its pages. The pages live in files by area: the page frame and banner (page_frame.cpp),
// homepages in frames and the member lists (homepages.cpp), chat rooms (chat.cpp), guestbooks
// (guestbook.cpp), login and logout (login.cpp), the update host and the support board
// (update_host.cpp); the routes that pick a page, with the fixed pages, in routes.cpp.
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "hobnest-sim/http.h"
#include "hobnest-sim/sim.h"

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace hobnest {

constexpr std::string_view kGenericTitle = "::: Hobnest :::";
constexpr std::string_view kLoginHandler = "/member/login/login_login_e.jsp";
constexpr std::string_view kGoLogin = "/member/login/goLogin.jsp";
constexpr std::string_view kNickInUse = "/member/login/nickinuse.htm";
constexpr std::string_view kLogout = "/member/login/logout.jsp";
constexpr std::string_view kSessionCookie = "HNSESSION";
constexpr std::string_view kGuest = "ゲスト";

// The page frame shared by every page: the Shift_JIS META of the era, the title, a little CSS.
std::string Page(std::string_view title, std::string_view body, std::string_view body_attrs = {});
std::string FramesetPage(std::string_view title, std::string_view frameset);
// Opens a member's homepage in a new window; the walkthrough reads the IDs of these links.
extern const std::string_view kOpenMyhpScript;
std::string OpenMyhpLink(const Member& m);
std::string HomepageAddress(const Member& m);

struct ChatLine {
  std::string speaker, text, time;
};

struct Reply {
  Reply(int status, std::string html) : status(status), html(std::move(html)) {}
  int status;
  std::string html;  // UTF-8
  std::string location;
  std::string set_cookie;
};

struct Sim::Impl {
  // What a page sees of its request.
  struct Ctx {
    std::string method;  // GET (also for HEAD) or POST
    std::string path;    // decoded, UTF-8
    Fields query;
    Fields form;
    const Member* viewer = nullptr;  // the logged-in member, from the session cookie
    std::string Query(std::string_view name) const { return Lookup(query, name); }
    std::string Form(std::string_view name) const { return Lookup(form, name); }
  };

  using Handler = Reply (Impl::*)(Ctx&);

  // The pages of the site. A row serves either through its handler or, when it has none, as a
  // fixed page: the banner followed by the body. A "prefix" row matches every path that starts
  // with its path.
  struct Route {
    std::string_view method;
    std::string_view path;
    bool prefix;
    Handler handler;
    std::string_view title = {};
    std::string_view body = {};
    std::string_view body_attrs = {};
  };

  mutable std::mutex mu;
  std::vector<Member> members;
  std::set<std::string> elsewhere;
  std::map<std::string, std::string> sessions;  // session token -> member ID
  std::map<std::string, std::vector<ChatLine>> rooms;
  std::map<std::string, std::vector<GuestbookPost>> guestbooks;
  std::map<std::string, Sim::Refusal> refusing_guestbooks;
  std::map<std::string, std::vector<std::string>> homepage_links;  // owner -> extra linked IDs
  Sim::NoHomepage no_homepage = Sim::NoHomepage::Missing;
  bool avatar_codes_withheld = false;
  Sim::UpdateAnswer update_answer = Sim::UpdateAnswer::Files;
  std::string release_number = "35";
  int stall_ms = 30000;
  std::atomic<bool> stopping{false};  // Stop has begun: a stalling answer stops waiting
  std::vector<Request> requests;
  std::vector<FormPost> posts;
  std::mt19937_64 rng{std::random_device{}()};
  std::function<void(const std::string&)> sink;

  std::unique_ptr<httplib::Server> server;
  std::thread thread;
  std::atomic<int> port{-1};

  static const std::vector<Route>& Routes();
  void Serve(const httplib::Request& req, httplib::Response& res);
  Reply Dispatch(Ctx& c);

  Member* FindMember(std::string_view id) {
    for (auto& m : members) {
      if (m.id == id) return &m;
    }
    return nullptr;
  }

  // ---- the page frame (page_frame.cpp)

  // The site's banner: the site name and the login state. Inside a frame its links leave the
  // frameset.
  std::string Banner(const Ctx& c, bool in_frame = false) const;
  std::string Standard(const Ctx& c, std::string_view title, std::string_view body,
                       std::string_view body_attrs = {}) const;
  Reply NoSuchHomepage(const Ctx& c) const;

  // ---- homepages and member lists (homepages.cpp)

  Reply TopPage(Ctx& c);
  // "/@" + ID: the member's homepage, a top frame over the member's chat room.
  Reply Homepage(Ctx& c);
  Reply HomepageTop(Ctx& c);
  Reply DiaryList(Ctx& c);
  Reply BoardList(Ctx& c);
  // A member's album, one entry (seq_no) on a page (cpg): Mirabo's support board is one.
  Reply AlbumRead(Ctx& c);
  Reply Friends(Ctx& c);

  // ---- chat rooms (chat.cpp)

  std::string SpeakerName(const Ctx& c) const;
  Reply ChatRoom(Ctx& c);
  Reply ChatLog(Ctx& c);
  // The input frame: one text field and no send button; Enter sends the line. After a line has
  // been sent, the answer reloads the log frame.
  Reply ChatInputPage(const Member& owner, bool after_post) const;
  Reply ChatInput(Ctx& c);
  Reply ChatSay(Ctx& c);
  // Untitled, so a browser names the window by its address.
  Reply ChatLobby(Ctx& c);

  // ---- guestbooks (guestbook.cpp)

  // A member's avatar code: fixed for the seeded members, made from the position for others.
  std::string AvatarOf(const Member& m) const;
  // A member's guestbook ("logs"): the posts, newest first, and for a logged-in visitor the
  // form to post with.
  std::string GuestbookBody(const Ctx& c, const Member& owner);
  // The guestbook post handler: keeps the message of a logged-in member and answers with the
  // guestbook; a refusing guestbook keeps nothing and says so.
  Reply GuestbookInsert(Ctx& c);
  Reply GuestbookList(Ctx& c);

  // ---- login (login.cpp)

  std::string NewToken();
  Reply LoginForm(Ctx& c);
  Reply Login(Ctx& c);
  Reply Logout(Ctx& c);

  // ---- the update host (update_host.cpp): the release number and the archive, not pages

  void ServeUpdate(const httplib::Request& req, httplib::Response& res);
  // The support board: a member's album page the help menu opens (update_host.cpp, beside the
  // maker's other service).

  // ---- pages that open or close windows (routes.cpp, with the fixed pages)

  Reply SelfClose(Ctx& c);
};

}  // namespace hobnest
