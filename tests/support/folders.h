// Temporary folders for tests: a fresh, empty folder removed at the end, and a working folder
// that is also entered for the test's time.
#pragma once

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

namespace testing_support {

// The source tree (the build names it: `__FILE__` may be a relative path under a compiler cache),
// for what the tests read from it: the add-ins, the guide book, icons.
inline std::filesystem::path SourceRoot() { return MIRABO_SOURCE_ROOT; }

// A fresh, empty folder under /tmp, made at construction and removed with all it holds at
// destruction (removing never throws).
class TemporaryFolder {
 public:
  explicit TemporaryFolder(const std::string& prefix = "mirabo-test") {
    std::string pattern = "/tmp/" + prefix + "-XXXXXX";
    if (!mkdtemp(pattern.data())) throw std::runtime_error("no temporary folder");
    path_ = pattern;
  }
  ~TemporaryFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // The names in the folder, sorted (hidden ones too).
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (auto& e : std::filesystem::directory_iterator(path_)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  std::filesystem::path path_;
};

// A temporary folder that is the current folder from construction until destruction, when the
// folder that was current before is current again (then the folder goes).
class WorkingFolder : public TemporaryFolder {
 public:
  explicit WorkingFolder(const std::string& prefix = "mirabo-test")
      : TemporaryFolder(prefix), old_(std::filesystem::current_path()) {
    std::filesystem::current_path(path());
  }
  ~WorkingFolder() {
    std::error_code ignored;
    std::filesystem::current_path(old_, ignored);
  }

 private:
  std::filesystem::path old_;
};

}  // namespace testing_support
