// The report program's protocol lines.
#include "app/vellum_protocol.h"

#include <climits>
#include <cstdio>

#include <nlohmann/json.hpp>

namespace varo::vellum {
namespace {

using nlohmann::json;

// Every decoding failure returns through here, so the caller always gets a Malformed kind with a
// text saying why the line was dropped.
Message Bad(std::string problem) {
  Message m;
  m.kind = Kind::Malformed;
  m.problem = std::move(problem);
  return m;
}

// An integer field in the range of int.
bool IntField(const json& v, int* out) {
  // Unsigned and signed JSON integers take separate branches: 3000000000 fails the INT_MAX check
  // here, -5 passes the signed branch below and -3000000000 fails it, while floats, strings and
  // booleans fall through to false.
  if (v.is_number_unsigned()) {
    const auto u = v.get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(INT_MAX)) return false;
    *out = static_cast<int>(u);
    return true;
  }
  if (v.is_number_integer()) {
    const auto i = v.get<std::int64_t>();
    if (i < INT_MIN || i > INT_MAX) return false;
    *out = static_cast<int>(i);
    return true;
  }
  return false;
}

// The fields are tried in a fixed order ("message", then "busy", then "result"), so an object
// carrying both "busy" and "result" decodes as Busy; VELLUM_ACK is the only message name accepted.
Message DecodeObject(const json& m) {
  const auto message = m.find("message");
  if (message != m.end()) {
    if (!message->is_string()) return Bad("\"message\" is not a string");
    const std::string& name = message->get_ref<const std::string&>();
    if (name != "VELLUM_ACK") {
      Message out;
      out.kind = Kind::Unknown;
      out.problem = "unknown message";
      return out;
    }
    const auto window = m.find("window");
    if (window == m.end()) return Bad("VELLUM_ACK without \"window\"");
    // A negative or fractional window handle makes the whole acknowledgement malformed rather than
    // being converted.
    if (!window->is_number_unsigned()) return Bad("\"window\" is not an unsigned integer");
    Message out;
    out.kind = Kind::Ack;
    out.window = window->get<std::uint64_t>();
    return out;
  }
  if (const auto busy = m.find("busy"); busy != m.end()) {
    Message out;
    if (!IntField(*busy, &out.value)) return Bad("\"busy\" is not an integer");
    out.kind = Kind::Busy;
    return out;
  }
  if (const auto result = m.find("result"); result != m.end()) {
    Message out;
    if (!IntField(*result, &out.value)) return Bad("\"result\" is not an integer");
    out.kind = Kind::Result;
    return out;
  }
  Message out;
  out.kind = Kind::Unknown;
  out.problem = "no known field";
  return out;
}

}  // namespace

Message Decode(std::string_view line) noexcept {
  try {
    // The length is checked before parsing so an oversized line never reaches the parser; with
    // exceptions turned off, bad JSON comes back as a discarded value instead of throwing.
    if (line.size() > kMaxLineLength) return Bad("line too long");
    const json m = json::parse(line.begin(), line.end(), nullptr, false);
    if (m.is_discarded()) return Bad("not JSON");
    if (!m.is_object()) return Bad("not a JSON object");
    return DecodeObject(m);
  } catch (...) {
    // Nothing above is expected to throw; whatever does only makes the line unusable.
    try {
      // Building the Malformed message allocates a string, which can itself throw; the inner catch
      // then falls back to a default Message, whose kind is already Malformed, so noexcept still
      // holds.
      return Bad("undecodable");
    } catch (...) { return Message{}; }
  }
}

std::string IsBusyRequest() { return json{{"message", "VELLUM_ISBUSY"}}.dump() + "\n"; }

std::string RunRequest(std::uint64_t window, const std::string& command, const std::string& directory) {
  // Texts that are not valid UTF-8 (file names may be anything) are sent with the bad bytes
  // replaced rather than failing the request.
  const json run = {{"message", "VELLUM_RUN"}, {"window", window}, {"command", command}, {"directory", directory}};
  // An indent of -1 dumps one compact line with no newline inside, so the appended "\n" is the
  // only line end the peer sees.
  return run.dump(-1, ' ', false, json::error_handler_t::replace) + "\n";
}

std::string ForLog(std::string_view line) {
  std::string out;
  // Only the first 120 bytes are looked at; bytes from 0x80 up pass unchanged, and a tab, for
  // example, becomes "\x09", which with its terminator just fits the five-byte buffer.
  for (unsigned char c : line.substr(0, 120)) {
    if (c < 0x20 || c == 0x7F) {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  if (line.size() > 120) out += "...";
  return out;
}

}  // namespace varo::vellum
