// One page-watcher tick with every slot in use, on the fake platform.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>

#include "browser/MainForm.h"
#include "browser/program.h"
#include "tests/fake/fake_platform.h"
#include "tests/support/folders.h"
#include "text/files.h"

namespace {

void BM_PageWatcherTick32Browsers(benchmark::State& state) {
  testing_support::WorkingFolder folder("mirabo-bench");
  {
    fake::Platform fp;
    text::Hosts hosts = text::DefaultHosts();
    text::WriteAtomic("your.id", "taro\r\n0\r\n");
    mirabo::Program program(fp.get(), hosts);
    fp.scheduler.Advance(20);
    mirabo::TMain& main = *program.Main;
    for (int i = 0; i < 30; ++i) main.DoNewTabExecute();
    for (auto* b : main.tab_set().slots()) {
      auto& e = static_cast<fake::Engine&>(b->engine());
      e.Complete("http://hp.hobnest.jp/generic.jsp");
    }
    // Half the tabs still have no caption and an address that names none: the worst case.
    for (int i = 2; i < 32; i += 2)
      static_cast<ui::TabSheet*>(main.tab_set().slots()[i]->parent())->SetCaption("x");
    for (auto _ : state) main.IdleTimerTimer();
    if (main.tab_set().slots()[31] == nullptr) state.SkipWithError("tabs went away");
  }
}
BENCHMARK(BM_PageWatcherTick32Browsers);

}  // namespace

BENCHMARK_MAIN();
