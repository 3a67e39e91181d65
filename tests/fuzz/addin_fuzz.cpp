// addin.txt: an add-in's description from any bytes, and its stored paths as file names.
#include <string>

#include "browser/addins/addin_file.h"
#include "tests/fuzz/fuzz_check.h"
#include "text/files.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  const mirabo::AddInFile f = mirabo::ParseAddInFile(std::string(fuzz::Bytes(data, size)));
  for (const auto* value : {&f.hint, &f.path, &f.param, &f.icon}) {
    if (*value) FUZZ_CHECK(value->value().find('\n') == std::string::npos);
  }
  // The program and the picture are looked up inside the add-in's folder (which does not
  // exist here, so nothing outside it is touched).
  if (f.path) text::LocalPath(*f.path, "fuzz-addin-folder");
  if (f.icon) text::LocalPath(*f.icon, "fuzz-addin-folder");
  return 0;
}
