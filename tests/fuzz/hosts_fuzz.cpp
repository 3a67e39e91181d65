// Hosts.txt: the site's hosts from any bytes; what was taken, written back as a file, reads the
// same.
#include "tests/fuzz/fuzz_check.h"
#include "text/hosts.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  const text::Hosts h = text::ParseHosts(fuzz::Bytes(data, size));
  const std::string file = "SITE = " + h.site + "\r\nHOMEPAGE = " + h.homepage +
                           "\r\nAPP = " + h.app + "\r\nBOARD = " + h.board +
                           "\r\nUPDATE = " + h.update + "\r\nSUPPORT = " + h.support + "\r\n";
  const text::Hosts again = text::ParseHosts(file);
  FUZZ_CHECK(again.site == h.site && again.homepage == h.homepage && again.app == h.app);
  FUZZ_CHECK(again.board == h.board && again.update == h.update && again.support == h.support);
  text::Hosts::Url(h.site, "/login");
  return 0;
}
