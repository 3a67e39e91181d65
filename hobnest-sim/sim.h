// hobnest-sim: a small stand-in of the Hobnest community site on one loopback origin.
//
// Every host role of the site (site, homepage, application, board, update) is this one origin.
// Pages are Shift_JIS, as the real site served them. The sim keeps its members, sessions and
// chat rooms in memory and records every request and every form post it receives, so tests can
// check what reached the site.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace httplib {
class Server;
}

namespace hobnest {

// One request as received, in arrival order.
struct Request {
  std::string method;
  std::string path;    // percent-decoded, as UTF-8 (Shift_JIS escapes are converted)
  std::string query;   // the raw query string, without "?", still percent-encoded
  std::string cookie;  // the Cookie header
  std::string agent;   // the User-Agent header
};

// One form post (application/x-www-form-urlencoded), decoded.
struct FormPost {
  std::string path;  // e.g. "/member/login/login_login_e.jsp"
  std::vector<std::pair<std::string, std::string>> fields;  // in order, decoded to UTF-8
  std::string raw_body;                                     // the body as received
  std::string cookie;                                       // the Cookie header
  // The value of the first field of that name, or "<missing>".
  std::string Field(const std::string& name) const {
    for (const auto& [n, v] : fields)
      if (n == name) return v;
    return "<missing>";
  }
};

struct Member {
  std::string id;        // UTF-8
  std::string password;  // UTF-8
  std::string nickname;  // UTF-8
};

// One post on a member's guestbook ("logs"), as the site keeps it.
struct GuestbookPost {
  std::string writer_id;  // the logged-in member who posted, UTF-8
  std::string writer;     // their nickname, UTF-8
  std::string message;    // UTF-8, exactly as received
  std::string avatar;     // the avatar field as received
  std::string time;       // "HH:MM:SS"
};

class Sim {
 public:
  Sim();  // seeds the members taro, hanako and jiro
  ~Sim();
  Sim(const Sim&) = delete;
  Sim& operator=(const Sim&) = delete;

  // Listens on 127.0.0.1 (port 0 = a free port) and serves on its own thread.
  // Returns the port, or -1 when the port cannot be bound or the sim already runs.
  int Start(int port = 0);
  // The same over TLS (HTTPS only): the server presents the certificate chain of a PEM file
  // with its private key from another. Also -1 when the two cannot be used.
  int StartTls(const std::string& certificate_file, const std::string& key_file, int port = 0);
  void Stop();
  int port() const;

  // Thread-safe copies of the logs.
  std::vector<Request> Requests() const;
  std::vector<FormPost> Posts() const;
  void ClearLog();

  // Adds a member, or replaces the password and nickname of an existing one.
  void AddMember(const std::string& id_utf8, const std::string& password_utf8,
                 const std::string& nickname_utf8);
  // A member marked as logged in elsewhere is refused at login with the redirect to
  // "/member/login/nickinuse.htm".
  void SetLoggedInElsewhere(const std::string& id_utf8, bool on);
  std::vector<Member> Members() const;

  // A member's avatar code as the site keeps it; its guestbook form sends it with "11" behind
  // it. Empty for an unknown member.
  std::string AvatarCode(const std::string& id_utf8) const;
  // How a guestbook answers a post it refuses: every way says "権限がないです".
  enum class Refusal {
    None,           // it takes posts
    ScriptAndText,  // the site's alert script and a line of text in the page's layout
    Paragraph,      // only a paragraph of text in the page's layout, no script
    BareBody,       // a page whose BODY holds the text alone
  };
  // The guestbook of owner refuses every post in the given way (None: it takes them again).
  void SetGuestbookRefuses(const std::string& owner_id_utf8, Refusal how);
  // While on, the guestbook's pages carry no avatar code: the form has no avatar script, as a
  // site that changed its pages would answer.
  void SetAvatarCodesWithheld(bool on);
  // The posts stored on owner's guestbook, oldest first.
  std::vector<GuestbookPost> Guestbook(const std::string& owner_id_utf8) const;
  // Every guestbook that received a post, by its owner's ID, each oldest first.
  std::map<std::string, std::vector<GuestbookPost>> Guestbooks() const;

  // The top frame of owner's homepage links these IDs too, after its members, whether or not
  // they have a homepage (a member who has left).
  void LinkFromHomepage(const std::string& owner_id_utf8, const std::string& linked_id_utf8);
  // What the site says for an ID without a homepage (on "/@ID" and the member's other pages);
  // each answer holds one of the texts a client looks for.
  enum class NoHomepage {
    Missing,    // "指定したIDのホームページは存在しません。"
    Error,      // an error page: "エラー"
    Forbidden,  // a notice beginning "権限が"
  };
  void SetNoHomepageAnswer(NoHomepage how);

  // The update host: "/Software/Mirabo.txt" holds the newest release number, as plain ASCII
  // without a line end, and "/Software/Mirabo.lzh" the newest archive.
  enum class UpdateAnswer {
    Files,       // both files as they are
    ErrorPage,   // both: an HTML error page (status 500)
    NotFound,    // both: a short 404 page
    Stall,       // no answer for the stall time (or until Stop), then the file
    CutArchive,  // the archive breaks off half-way (the number is served as usual)
  };
  void SetUpdateAnswer(UpdateAnswer how);
  // The release number file's text ("35", a release newer than Mirabo's, at first).
  void SetReleaseNumber(const std::string& text);
  // How long a stalling update host keeps a request waiting (ms; 30 s at first).
  void SetStallMs(int ms);
  // The archive the update host serves: the same bytes for every sim.
  static const std::string& Archive();

  // Receives one line per answered request ("GET /path?query -> 200"), from the server's
  // threads. Set it before Start.
  void SetLogSink(std::function<void(const std::string& line)> sink);

  // Polls cond every few milliseconds until it holds or timeout_ms have passed.
  bool WaitFor(std::function<bool(const Sim&)> cond, int timeout_ms) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  int Serve(std::unique_ptr<httplib::Server> server, int port);
};

}  // namespace hobnest
