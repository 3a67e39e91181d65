// The web processes a program started, read from /proc: which of a process's descendants are
// WebKit's web processes (in WebKit's sandbox a web process is a child of a bwrap, itself a child
// of the program), and which of them holds given bytes in its memory, so a test can tell one
// tab's web process from the others by a marker its page holds.
#pragma once

#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace testing_support {

// Each live process's parent and name (zombies left out), from /proc/PID/stat.
struct ProcessTable {
  std::map<pid_t, pid_t> parent;
  std::map<pid_t, std::string> name;

  static ProcessTable Read() {
    ProcessTable table;
    std::error_code error;
    for (const auto& e : std::filesystem::directory_iterator("/proc", error)) {
      const std::string id = e.path().filename();
      if (id.empty() || id.find_first_not_of("0123456789") != std::string::npos) continue;
      std::ifstream in(e.path() / "stat");
      std::string stat;
      if (!std::getline(in, stat)) continue;
      // The name is between the first "(" and the last ")": it may hold either.
      const std::size_t open = stat.find('('), close = stat.rfind(')');
      if (open == std::string::npos || close == std::string::npos || close < open) continue;
      std::istringstream rest(stat.substr(close + 1));
      std::string state;
      pid_t ppid = 0;
      rest >> state >> ppid;
      if (state == "Z") continue;
      const pid_t pid = static_cast<pid_t>(std::stol(id));
      table.parent[pid] = ppid;
      table.name[pid] = stat.substr(open + 1, close - open - 1);
    }
    return table;
  }

  bool Descends(pid_t pid, pid_t ancestor) const {
    for (auto it = parent.find(pid); it != parent.end() && it->second > 1;
         it = parent.find(it->second))
      if (it->second == ancestor) return true;
    return false;
  }
};

// The web processes that descend from a process, by process ID, each with its parent's name.
inline std::map<pid_t, std::string> WebProcessesUnder(pid_t ancestor) {
  const ProcessTable table = ProcessTable::Read();
  std::map<pid_t, std::string> found;
  for (const auto& [pid, name] : table.name) {
    // The kernel keeps 15 characters of "WebKitWebProcess".
    if (name.rfind("WebKitWebProces", 0) != 0 || !table.Descends(pid, ancestor)) continue;
    auto parent = table.name.find(table.parent.at(pid));
    found[pid] = parent == table.name.end() ? std::string() : parent->second;
  }
  return found;
}

// Whether the writable private memory of a process holds the bytes (read through
// /proc/PID/mem, which takes the right to trace the process: the tests run as its ancestor or as
// root). Only mappings it can write without a file behind them (its heaps, where a page's data
// and its scripts' strings live) are read, and of them only the pages that are there
// (/proc/PID/pagemap): a web process reserves tens of gigabytes it never touches.
inline bool MemoryHolds(pid_t pid, const std::string& bytes) {
  const std::string proc = "/proc/" + std::to_string(pid);
  std::ifstream maps(proc + "/maps");
  // Read with pread: pagemap answers only reads of whole entries, at their offsets.
  struct Fd {
    int fd;
    ~Fd() {
      if (fd >= 0) close(fd);
    }
  };
  const Fd pagemap{open((proc + "/pagemap").c_str(), O_RDONLY | O_CLOEXEC)};
  const Fd mem{open((proc + "/mem").c_str(), O_RDONLY | O_CLOEXEC)};
  if (!maps || pagemap.fd < 0 || mem.fd < 0 || bytes.empty()) return false;
  const std::uintptr_t page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  // A page is there in memory (bit 63) or in swap (bit 62).
  constexpr std::uint64_t kThere = (std::uint64_t{1} << 63) | (std::uint64_t{1} << 62);
  // Searches a run of pages that are there; a string the page holds lies in pages that are all
  // there, so no marker is looked for across two runs.
  std::string data;
  auto run_holds = [&](std::uintptr_t from, std::uintptr_t to) {
    data.resize(to - from);
    const ssize_t got = pread(mem.fd, data.data(), data.size(), static_cast<off_t>(from));
    data.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    return data.find(bytes) != std::string::npos;
  };
  std::string line;
  std::vector<std::uint64_t> entries;
  while (std::getline(maps, line)) {
    // "from-to perms offset dev inode [path]"
    std::istringstream fields(line);
    std::string span, perms, offset, dev;
    unsigned long inode = 1;
    fields >> span >> perms >> offset >> dev >> inode;
    const std::size_t dash = span.find('-');
    if (dash == std::string::npos || perms.size() != 4 || perms.compare(0, 2, "rw") != 0 ||
        perms[3] != 'p' || inode != 0)
      continue;
    const std::uintptr_t from = std::stoul(span.substr(0, dash), nullptr, 16);
    const std::uintptr_t to = std::stoul(span.substr(dash + 1), nullptr, 16);
    std::uintptr_t run = 0;  // where the current run of pages that are there began; 0: none
    constexpr std::size_t kBatch = 1 << 16;
    for (std::uintptr_t at = from; at < to;) {
      const std::size_t count = std::min<std::uintptr_t>(kBatch, (to - at) / page);
      entries.resize(count);
      const std::size_t want = count * sizeof(std::uint64_t);
      if (pread(pagemap.fd, entries.data(), want,
                static_cast<off_t>(at / page * sizeof(std::uint64_t))) !=
          static_cast<ssize_t>(want))
        return false;
      for (std::size_t i = 0; i < count; ++i, at += page) {
        if (entries[i] & kThere) {
          if (!run) run = at;
        } else if (run) {
          if (run_holds(run, at)) return true;
          run = 0;
        }
      }
    }
    if (run && run_holds(run, to)) return true;
  }
  return false;
}

}  // namespace testing_support
