// OnlStatus.txt: the status texts and numbers from any bytes; a full set saved again reads back
// the same.
#include <array>

#include "browser/presence/status_file.h"
#include "tests/fuzz/fuzz_check.h"

// Any bytes go through the status-file parser, which must keep its own limits: no more than
// kStatusNumbers numbers, and texts no longer than kStatusTextMax with no newline or NUL. Only a
// full set of numbers is saved again, since FormatStatusFile takes a fixed-size array. The
// formatted file must then parse back to the same texts and numbers.
extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  const mirabo::StatusFile f = mirabo::ParseStatusFile(std::string(fuzz::Bytes(data, size)));
  FUZZ_CHECK(f.numbers.size() <= mirabo::kStatusNumbers);
  for (const std::string& t : f.texts) {
    FUZZ_CHECK(t.size() <= mirabo::kStatusTextMax);
    FUZZ_CHECK(t.find('\n') == std::string::npos && t.find('\0') == std::string::npos);
  }
  if (f.numbers.size() == mirabo::kStatusNumbers) {
    std::array<int, mirabo::kStatusNumbers> numbers{};
    std::copy(f.numbers.begin(), f.numbers.end(), numbers.begin());
    const std::vector<std::string> texts(f.texts.begin(), f.texts.end());
    const mirabo::StatusFile again =
        mirabo::ParseStatusFile(mirabo::FormatStatusFile(texts, numbers));
    FUZZ_CHECK(again.texts == f.texts);
    FUZZ_CHECK(again.numbers == f.numbers);
  }
  return 0;
}
