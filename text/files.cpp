#include "text/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <utility>

#include "text/sjis.h"

namespace text {
namespace {

// Letters as a Windows file system compares names: ASCII letters in either case are the same.
char FoldCase(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return FoldCase(x) == FoldCase(y);
         });
}

// The file name as the file system has it, where the letters of a stored path differ in case
// from it ("Skin\Yoru\Moon.BMP" for Skin/Yoru/moon.bmp): a Windows folder found its files either
// way. Each part that is not there as written takes the name of its folder that differs from it
// only in the case of ASCII letters (the first in byte order, if there are several); from the
// first part that is found neither way, the rest stays as written.
FileName MatchCase(const FileName& path) {
  FileName out;
  std::size_t start = 0;
  if (!path.empty() && path[0] == '/') {
    out = "/";
    start = 1;
  }
  bool found = true;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    std::string part = path.substr(start, end - start);
    const bool plain = !part.empty() && part != "." && part != "..";
    struct stat st;
    if (found && plain && ::lstat((out + part).c_str(), &st) != 0) {
      std::optional<std::string> match;
      if (DIR* dir = ::opendir(out.empty() ? "." : out.c_str())) {
        while (dirent* e = ::readdir(dir))
          if (SameIgnoringCase(e->d_name, part) && (!match || e->d_name < *match))
            match = e->d_name;
        ::closedir(dir);
      }
      if (match)
        part = *match;
      else
        found = false;
    }
    out += part;
    if (end == path.size()) break;
    out += '/';
    start = end + 1;
  }
  return out;
}

// Reads from fd until end of file or until limit bytes are in out. false on a read error.
bool ReadInto(int fd, std::size_t limit, std::string& out) {
  char buffer[65536];
  while (out.size() < limit) {
    std::size_t want = std::min(sizeof buffer, limit - out.size());
    ssize_t got = ::read(fd, buffer, want);
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (got == 0) break;
    out.append(buffer, static_cast<std::size_t>(got));
  }
  return true;
}

std::optional<std::string> ReadUpTo(const std::string& path, std::size_t limit) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string bytes;
  bool ok = ReadInto(fd, limit, bytes);
  ::close(fd);
  if (!ok) return std::nullopt;
  return bytes;
}

bool WriteFully(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t put = ::write(fd, bytes.data(), bytes.size());
    if (put < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(put));
  }
  return true;
}

// A name for the temporary file beside path: hidden, so folder listings do not pick it up,
// and unique to this process and call.
std::string TempNameFor(const std::string& path, unsigned attempt) {
  static std::atomic<unsigned> counter{0};
  std::string::size_type slash = path.rfind('/');
  std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  return folder + "." + name + "." + std::to_string(::getpid()) + "-" +
         std::to_string(counter.fetch_add(1)) + "-" + std::to_string(attempt) + ".tmp";
}

}  // namespace

bool EndsWithIgnoringCase(std::string_view name, std::string_view ending) {
  return name.size() >= ending.size() &&
         SameIgnoringCase(name.substr(name.size() - ending.size()), ending);
}

std::optional<std::string> ReadHead(const FileName& path, std::size_t max_bytes) {
  std::optional<std::string> bytes = ReadUpTo(path, max_bytes);
  if (bytes) {
    std::string::size_type nul = bytes->find('\0');
    if (nul != std::string::npos) bytes->resize(nul);
  }
  return bytes;
}

std::optional<std::string> ReadAll(const FileName& path) {
  return ReadUpTo(path, static_cast<std::size_t>(-1));
}

bool WriteAtomic(const FileName& path, std::string_view bytes, unsigned mode) {
  AtomicFile file(path, mode);
  file.Write(bytes);
  return file.Commit();
}

AtomicFile::AtomicFile(FileName path, unsigned mode) : path_(std::move(path)) {
  if (path_.empty()) return;
  for (unsigned attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
    temp_ = TempNameFor(path_, attempt);
    fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                 static_cast<mode_t>(mode & 07777));
    if (fd_ < 0 && errno != EEXIST) return;
  }
}

AtomicFile::~AtomicFile() { Abandon(); }

bool AtomicFile::Write(std::string_view bytes) {
  if (ok() && !WriteFully(fd_, bytes)) ok_ = false;
  return ok();
}

bool AtomicFile::Commit() {
  if (fd_ < 0) return false;
  bool done = ok_;
  if (::close(fd_) != 0) done = false;
  fd_ = -1;
  if (done && ::rename(temp_.c_str(), path_.c_str()) != 0) done = false;
  if (!done) ::unlink(temp_.c_str());
  return done;
}

void AtomicFile::Abandon() {
  if (fd_ < 0) return;
  ::close(fd_);
  fd_ = -1;
  ::unlink(temp_.c_str());
}

bool Exists(const FileName& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool Remove(const FileName& path) { return ::unlink(path.c_str()) == 0; }

FileName LocalPath(std::string_view stored, const FileName& folder) {
  // Characters first: only then is a 0x5C byte known to be a backslash of its own.
  FileName local = ToUtf8(stored);
  std::replace(local.begin(), local.end(), '\\', '/');
  if (!folder.empty()) local = folder + "/" + local;
  // A Windows program folder keeps its "X.exe" (which cannot run here) beside our "X": ours wins.
  if (EndsWithIgnoringCase(local, ".exe")) {
    std::string bare = MatchCase(local.substr(0, local.size() - 4));
    if (!bare.empty() && bare.back() != '/' && Exists(bare)) return bare;
  }
  return MatchCase(local);
}

}  // namespace text

namespace text {

std::optional<std::vector<FileName>> ListFolder(const FileName& path) {
  DIR* dir = opendir(path.c_str());
  if (!dir) return std::nullopt;
  std::vector<FileName> names;
  while (dirent* e = readdir(dir)) names.emplace_back(e->d_name);
  closedir(dir);
  // A Windows folder lists its names in the order of their upper-case letters, whatever order
  // they were made in; the programs show what they find in that order (Quillet's add-in above
  // Grabbit's). UTF-8's byte order is the characters' order; only ASCII letters are folded.
  std::stable_sort(names.begin(), names.end(), [](const FileName& a, const FileName& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
      return static_cast<unsigned char>(FoldCase(x)) < static_cast<unsigned char>(FoldCase(y));
    });
  });
  return names;
}

}  // namespace text
