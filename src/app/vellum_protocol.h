// The lines of the report program's socket protocol (see vellum_link.h): building the requests and
// decoding whatever the peer sends. Decoding never throws and checks every field's type, so that a
// peer sending something unexpected can only have its line dropped.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace varo::vellum {

// The longest line the link reads; a longer one ends the connection.
inline constexpr std::size_t kMaxLineLength = 65536;

enum class Kind {
  Malformed,  // not a JSON object, or a known field of the wrong type or range (`problem` says)
  Busy,       // {"busy":N}: N an integer; the program is busy when N is 1
  Result,     // {"result":N}: N an integer in the range of int
  Ack,        // {"message":"VELLUM_ACK","window":H}: H a window handle (unsigned integer)
  Unknown,    // a well-formed object this side does not know (another message name, no known field)
};

struct Message {
  Kind kind = Kind::Malformed;
  int value = 0;             // Busy, Result
  std::uint64_t window = 0;  // Ack
  std::string problem;       // Malformed, Unknown: what was wrong, for the log
};

Message Decode(std::string_view line) noexcept;

// The request lines, each ending in "\n".
std::string IsBusyRequest();
std::string RunRequest(std::uint64_t window, const std::string& command, const std::string& directory);

// A line made printable and short for a log: control characters as "\xNN", at most 120 bytes.
std::string ForLog(std::string_view line);

}  // namespace varo::vellum
