// The request gate on the fake scheduler: three browsers (A writes the pages, B and C browse)
// play a script of steps, and the log tells what each step answered and what the gate ran.
#include "platform/request_gate.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "config.h"
#include "tests/fake/fake_platform.h"

namespace {

using platform::RequestGate;

// Turns the gate's answer to a refresh into the word the expected logs use; "?" covers a value
// outside the three.
const char* RefreshName(RequestGate::Refresh r) {
  switch (r) {
    case RequestGate::Refresh::Go:
      return "go";
    case RequestGate::Refresh::Held:
      return "held";
    case RequestGate::Refresh::Ignored:
      return "ignored";
  }
  return "?";
}

// One scheduler, one gate and three lanes. The scheduler is declared before the gate that is built
// on it, and the lanes after, so the lanes are destroyed before the gate. Every lane callback
// writes to the same log, so the log interleaves each step's answer with what the gate ran.
struct Bench {
  fake::Scheduler scheduler;
  RequestGate gate{&scheduler};
  std::vector<std::string> log;
  std::map<char, std::unique_ptr<RequestGate::Lane>> lanes;

  Bench() {
    for (char name : {'A', 'B', 'C'}) AddLane(name);
  }
  // A lane's load callback logs "X loads <url>", and its reload callback logs "X reloads".
  void AddLane(char name) {
    lanes[name] = std::make_unique<RequestGate::Lane>(
        gate, [this, name](const std::string& url) { Say(name, "loads " + url); },
        [this, name] { Say(name, "reloads"); });
  }
  void Say(char name, const std::string& what) { log.push_back(std::string(1, name) + " " + what); }

  // One step: "<lane> <what> [address]" or "wait <ms>".
  void Run(const std::string& step) {
    // A step with fewer than three words leaves the remaining strings empty.
    std::istringstream in(step);
    std::string who, what, url;
    in >> who >> what >> url;
    if (who == "wait") {
      // Advancing the fake clock is what lets the gate's timers, such as the submission guard,
      // fire.
      scheduler.Advance(std::stoll(what));
      return;
    }
    const char name = who[0];
    // at() throws if a step names a lane that an earlier "goes" step erased.
    RequestGate::Lane& lane = *lanes.at(name);
    if (what == "load")
      Say(name, "load " + url + ": " + (lane.Hold(url) ? "held" : "go"));
    else if (what == "refresh")
      Say(name, std::string("refresh: ") + RefreshName(lane.AskRefresh()));
    else if (what == "login")
      lane.Write(platform::WrittenPage::Login);
    else if (what == "post")
      lane.Write(platform::WrittenPage::Post);
    else if (what == "submit")
      lane.Submitted();
    else if (what == "commit")
      lane.Committed();
    else if (what == "moves")
      lane.Moved();
    else if (what == "ends")
      lane.Ended();
    else if (what == "goes")
      lanes.erase(name);
    else
      ADD_FAILURE() << "no such step: " << step;
  }
};

struct Case {
  const char* name;
  std::vector<std::string> steps;
  std::vector<std::string> log;
};

const int kGuard = config::kSubmissionGuardMs;

TEST(RequestGateTest, WrittenPagesAcrossTheTabs) {
  // Waiting kGuard - 1 milliseconds and then 1 more shows that the held load is released exactly
  // when the guard runs out, and not before.
  const std::string before_guard = "wait " + std::to_string(kGuard - 1);
  const Case cases[] = {
      {"a login holds the others' loads and refreshes until its answer, then runs them in order",
       {"A login", "C load /c", "B refresh", "A submit", "A commit", "A commit"},
       {"C load /c: held", "B refresh: held", "A commit... B reloads", "A commit... C loads /c"}},
      {"the answer is the first page after the submission, not the written page's own commit",
       {"A login", "B load /b", "A commit", "A submit", "A commit"},
       {"B load /b: held", "A commit... B loads /b"}},
      {"a tab's last request wins; a refresh does not replace a load that waits",
       {"A login", "B load /1", "B load /2", "B refresh", "A submit", "A commit"},
       {"B load /1: held", "B load /2: held", "B refresh: held", "A commit... B loads /2"}},
      {"the guard lets the others go when no answer comes",
       {"A login", "B load /b", "A submit", before_guard, "wait 1", "B load /later"},
       {"B load /b: held", "wait... B loads /b", "B load /later: go"}},
      {"a refresh during a written page's submission, and of its answer, is ignored",
       {"A post", "A refresh", "A submit", "A refresh", "A commit", "A refresh", "A commit",
        "A refresh"},
       {"A refresh: ignored", "A refresh: ignored", "A refresh: ignored", "A refresh: go"}},
      {"a post that is not a login holds nothing",
       {"A post", "B load /b", "C refresh", "A submit", "B load /c"},
       {"B load /b: go", "C refresh: go", "B load /c: go"}},
      {"the login's own tab is never held by it, and moving on ends its cycle",
       {"A login", "A refresh", "B load /b", "A moves", "A refresh"},
       {"A refresh: ignored", "B load /b: held", "A moves... B loads /b", "A refresh: go"}},
      {"a page that ends answers no more: the others go",
       {"A login", "B load /b", "A submit", "A ends"},
       {"B load /b: held", "A ends... B loads /b"}},
      {"a tab that goes drops what it held, and its login holds no more",
       {"A login", "B load /b", "C load /c", "B goes", "A goes"},
       {"B load /b: held", "C load /c: held", "A goes... C loads /c"}},
      {"a held refresh of a tab that wrote a page meanwhile is dropped",
       {"B login", "C refresh", "C post", "B moves"},
       {"C refresh: held"}},
      {"two logins: the others wait for both",
       {"A login", "B login", "C load /c", "A submit", "A commit", "B submit", "B commit"},
       {"C load /c: held", "B commit... C loads /c"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bench bench;
    for (const std::string& step : c.steps) {
      // Answers to a step contain ':'; lines without one come from the gate's callbacks. Those
      // lines are prefixed with the step's first two words. "A commit" has no space after position
      // 2, so the whole step is used; "wait 1" is cut at its space, giving "wait... B loads /b".
      const std::size_t before = bench.log.size();
      bench.Run(step);
      // What the gate ran is logged after the step that let it through.
      for (std::size_t i = before; i < bench.log.size(); ++i)
        if (bench.log[i].find(':') == std::string::npos)
          bench.log[i] = step.substr(0, step.find(' ', 2)) + "... " + bench.log[i];
    }
    EXPECT_EQ(bench.log, c.log);
  }
}

}  // namespace
