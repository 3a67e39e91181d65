// VisitList.txt: the friends read from any bytes; saved and read again, they are the same.
#include "browser/member/visit_list.h"
#include "tests/fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  const std::vector<mirabo::VisitEntry> entries = mirabo::ParseVisitFile(fuzz::Bytes(data, size));
  FUZZ_CHECK(entries.size() <= size / 3 + 1);
  const std::string saved = mirabo::FormatVisitFile(entries);
  const std::vector<mirabo::VisitEntry> again = mirabo::ParseVisitFile(saved);
  FUZZ_CHECK(again.size() == entries.size());
  FUZZ_CHECK(mirabo::FormatVisitFile(again) == saved);
  return 0;
}
