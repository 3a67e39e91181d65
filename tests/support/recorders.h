// The services a test gives the real platform in place of the desktop's: a shell that records
// what the program asks to open and opens nothing (no test starts the desktop's browser), and a
// power service that records the requests and switches nothing off.
#pragma once

#include <string>
#include <vector>

#include "platform/services.h"

namespace testing_support {

class RecordingShell : public platform::Shell {
 public:
  struct Call {
    std::string target, parameters;  // as asked
    bool operator==(const Call&) const = default;
  };
  bool Open(const std::string& target, const std::string& parameters) override {
    calls.push_back({target, parameters});
    return result;
  }
  std::vector<Call> calls;
  bool result = true;  // what Open answers
};

class RecordingPower : public platform::Power {
 public:
  bool PowerOff() override {
    ++power_offs;
    return true;
  }
  int power_offs = 0;
};

}  // namespace testing_support
