// hobnest-sim [--port N] [--tls CERT KEY] [--update HOW]: serves the stand-in Hobnest site on
// 127.0.0.1 until SIGINT or SIGTERM; with --tls over HTTPS, presenting the certificate (chain) in
// the PEM file CERT with its private key in KEY. The update host answers as HOW says: newer (a
// release newer than Mirabo's, the default), equal (Mirabo's own), error-page, not-found, stall
// (no answer for 30 s) or cut (the archive breaks off half-way).
#include <pthread.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "hobnest-sim/sim.h"

namespace {

constexpr int kDefaultPort = 8931;

int Usage() {
  std::fprintf(stderr,
               "usage: hobnest-sim [--port N] [--tls CERT KEY]"
               " [--update newer|equal|error-page|not-found|stall|cut]\n");
  return 2;
}

// Sets the update host of sim (when given) as the switch says; false for an unknown switch.
bool UpdateSwitch(const std::string& how, hobnest::Sim* sim) {
  using Answer = hobnest::Sim::UpdateAnswer;
  struct Switch {
    const char* name;
    Answer answer;
    const char* release;
  };
  static const Switch kSwitches[] = {
      {"newer", Answer::Files, "35"},          {"equal", Answer::Files, "34"},
      {"error-page", Answer::ErrorPage, "35"}, {"not-found", Answer::NotFound, "35"},
      {"stall", Answer::Stall, "35"},          {"cut", Answer::CutArchive, "35"},
  };
  for (const Switch& s : kSwitches) {
    if (how != s.name) continue;
    if (sim) {
      sim->SetUpdateAnswer(s.answer);
      sim->SetReleaseNumber(s.release);
    }
    return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  int port = kDefaultPort;
  const char* certificate = nullptr;
  const char* key = nullptr;
  std::string update = "newer";
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--port") == 0 && i + 1 < argc) {
      char* end = nullptr;
      long value = std::strtol(argv[++i], &end, 10);
      if (*end != '\0' || value < 0 || value > 65535) return Usage();
      port = static_cast<int>(value);
    } else if (std::strcmp(argv[i], "--update") == 0 && i + 1 < argc) {
      update = argv[++i];
      if (!UpdateSwitch(update, nullptr)) return Usage();
    } else if (std::strcmp(argv[i], "--tls") == 0 && i + 2 < argc) {
      certificate = argv[++i];
      key = argv[++i];
    } else {
      return Usage();
    }
  }

  // The server threads inherit this mask, so the two signals reach only sigwait below.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

  hobnest::Sim sim;
  UpdateSwitch(update, &sim);
  sim.SetLogSink([](const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
  });
  int bound = certificate ? sim.StartTls(certificate, key, port) : sim.Start(port);
  if (bound < 0) {
    if (certificate)
      std::fprintf(stderr, "hobnest-sim: cannot serve HTTPS on 127.0.0.1:%d with %s and %s\n", port,
                   certificate, key);
    else
      std::fprintf(stderr, "hobnest-sim: cannot listen on 127.0.0.1:%d\n", port);
    return 1;
  }

  std::string members;
  for (const auto& m : sim.Members()) {
    if (!members.empty()) members += ", ";
    members += m.id + "/" + m.password;
  }
  std::printf("hobnest-sim: %s://127.0.0.1:%d/ (members: %s)\n", certificate ? "https" : "http",
              bound, members.c_str());
  std::fflush(stdout);

  int signal = 0;
  sigwait(&stop_signals, &signal);
  sim.Stop();
  std::printf("hobnest-sim: stopped (%s)\n", signal == SIGINT ? "SIGINT" : "SIGTERM");
  return 0;
}
