// The update host's answer read as a release number.
#include <string>

#include "browser/update/version_check.h"
#include "tests/fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  const std::optional<int> release = mirabo::ReleaseNumberFrom(fuzz::Bytes(data, size));
  if (release) FUZZ_CHECK(mirabo::ReleaseNumberFrom(std::to_string(*release)) == release);
  return 0;
}
