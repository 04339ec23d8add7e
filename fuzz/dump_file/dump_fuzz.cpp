// Fuzzes the dump file reader with arbitrary bytes.
//
// Input: the whole file. The reader must end without crashing; and in a file with the "quoted"
// marker, every record it reads, written again with the dump writer and read back, must give the
// same values.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "tools/dump_load/dump_format.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  varo::DumpReader reader(text);
  if (!reader.ReadHeader()) return 0;
  std::vector<std::string> values, again;
  while (reader.Next(values)) {
    if (!reader.Quoted() || values.empty()) continue;
    std::string file = "T\tquoted\r\nA\r\n";
    varo::AppendDumpRecord(values, file);
    varo::DumpReader second{std::string_view(file)};
    Check(second.ReadHeader());
    Check(second.Next(again));
    Check(again == values);
  }
  return 0;
}
