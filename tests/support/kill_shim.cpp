// Preloaded into a program by the tests to kill it in the middle of a save.
//
// Every step a program takes to write a file of its working folder counts: opening it for
// writing, each write, fsync and close of it, and each rename or unlink in that folder. When the
// count reaches KILL_SHIM_AT, the process raises SIGKILL instead of taking that step; "KIND:N"
// (e.g. "rename:1") counts only the steps of that kind. With KILL_SHIM_LOG the steps are also
// noted, one a line, in that file.
//
// Only the program named by KILL_SHIM_PROGRAM (its executable's base name) counts; the shim takes
// itself out of the environment, so the processes that program starts (web processes) run plain.
#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kMaxFd = 4096;

bool active = false;
long kill_at = -1;
char kill_kind[16];  // empty: every step counts
std::atomic<long> steps{0}, kind_steps{0};
int log_fd = -1;
char folder[PATH_MAX];
std::atomic<bool> watched[kMaxFd];  // fds open for writing on a file of the folder

template <typename F>
F Real(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

__attribute__((constructor)) void Begin() {
  const char* program = std::getenv("KILL_SHIM_PROGRAM");
  char exe[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (!program || n <= 0) return;
  exe[n] = 0;
  const char* base = std::strrchr(exe, '/');
  base = base ? base + 1 : exe;
  if (std::strcmp(base, program) != 0) return;
  if (!getcwd(folder, sizeof folder)) return;
  if (const char* at = std::getenv("KILL_SHIM_AT")) {
    const char* colon = std::strchr(at, ':');
    if (colon && static_cast<std::size_t>(colon - at) < sizeof kill_kind) {
      std::memcpy(kill_kind, at, colon - at);
      at = colon + 1;
    }
    kill_at = std::atol(at);
  }
  if (const char* log = std::getenv("KILL_SHIM_LOG"))
    log_fd = Real<int (*)(int, const char*, int, mode_t)>("openat")(
        AT_FDCWD, log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  unsetenv("LD_PRELOAD");
  active = true;
}

// Whether a path names something directly in the working folder.
bool InFolder(int dirfd, const char* path) {
  if (!path) return false;
  if (path[0] == '/') {
    std::size_t len = std::strlen(folder);
    return std::strncmp(path, folder, len) == 0 && path[len] == '/' &&
           !std::strchr(path + len + 1, '/');
  }
  return dirfd == AT_FDCWD && !std::strchr(path, '/');
}

void Step(const char* what, const char* name) {
  long n = ++steps;
  if (log_fd >= 0) {
    char line[PATH_MAX + 64];
    int len = std::snprintf(line, sizeof line, "%ld %s %s\n", n, what, name ? name : "");
    if (len > 0) (void)!Real<ssize_t (*)(int, const void*, size_t)>("write")(log_fd, line, len);
  }
  if (kill_kind[0] ? std::strcmp(what, kill_kind) == 0 && ++kind_steps == kill_at : n == kill_at)
    raise(SIGKILL);
}

bool Watched(int fd) { return active && fd >= 0 && fd < kMaxFd && watched[fd]; }

int OpenCounted(int dirfd, const char* path, int flags, mode_t mode) {
  const bool counted = active && (flags & O_ACCMODE) != O_RDONLY && InFolder(dirfd, path);
  if (counted) Step("open", path);
  int fd = Real<int (*)(int, const char*, int, mode_t)>("openat")(dirfd, path, flags, mode);
  if (fd >= 0 && fd < kMaxFd) watched[fd] = counted;
  return fd;
}

mode_t ModeOf(int flags, va_list ap) {
  return (flags & (O_CREAT | O_TMPFILE)) ? static_cast<mode_t>(va_arg(ap, int)) : 0;
}

}  // namespace

extern "C" {

int open(const char* path, int flags, ...) {
  va_list ap;
  va_start(ap, flags);
  mode_t mode = ModeOf(flags, ap);
  va_end(ap);
  return OpenCounted(AT_FDCWD, path, flags, mode);
}

int open64(const char* path, int flags, ...) {
  va_list ap;
  va_start(ap, flags);
  mode_t mode = ModeOf(flags, ap);
  va_end(ap);
  return OpenCounted(AT_FDCWD, path, flags, mode);
}

int openat(int dirfd, const char* path, int flags, ...) {
  va_list ap;
  va_start(ap, flags);
  mode_t mode = ModeOf(flags, ap);
  va_end(ap);
  return OpenCounted(dirfd, path, flags, mode);
}

ssize_t write(int fd, const void* bytes, size_t n) {
  if (Watched(fd)) Step("write", nullptr);
  return Real<ssize_t (*)(int, const void*, size_t)>("write")(fd, bytes, n);
}

int fsync(int fd) {
  if (Watched(fd)) Step("fsync", nullptr);
  return Real<int (*)(int)>("fsync")(fd);
}

int fdatasync(int fd) {
  if (Watched(fd)) Step("fdatasync", nullptr);
  return Real<int (*)(int)>("fdatasync")(fd);
}

int close(int fd) {
  if (Watched(fd)) {
    Step("close", nullptr);
    watched[fd] = false;
  }
  return Real<int (*)(int)>("close")(fd);
}

int rename(const char* from, const char* to) {
  if (active && (InFolder(AT_FDCWD, from) || InFolder(AT_FDCWD, to))) Step("rename", to);
  return Real<int (*)(const char*, const char*)>("rename")(from, to);
}

int renameat(int fromfd, const char* from, int tofd, const char* to) {
  if (active && (InFolder(fromfd, from) || InFolder(tofd, to))) Step("rename", to);
  return Real<int (*)(int, const char*, int, const char*)>("renameat")(fromfd, from, tofd, to);
}

int unlink(const char* path) {
  if (active && InFolder(AT_FDCWD, path)) Step("unlink", path);
  return Real<int (*)(const char*)>("unlink")(path);
}

}  // extern "C"
