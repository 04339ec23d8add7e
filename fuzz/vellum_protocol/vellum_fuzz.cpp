// Fuzzes the decoder of the report program's lines: anything a program listening on the report
// socket may send. The decoder must never throw or crash, and what it accepts must be what the
// link relies on.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "app/vellum_protocol.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using varo::vellum::Kind;
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  const varo::vellum::Message m = varo::vellum::Decode(line);
  if ((m.kind == Kind::Malformed || m.kind == Kind::Unknown) && m.problem.empty()) std::abort();
  if (m.kind != Kind::Ack && m.window != 0) std::abort();
  if ((m.kind == Kind::Busy || m.kind == Kind::Result) == false && m.value != 0) std::abort();
  (void)varo::vellum::ForLog(line);
  return 0;
}
