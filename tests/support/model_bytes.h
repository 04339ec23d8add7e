// Test support: writes model files byte by byte, for files the model tool would never produce.
#pragma once

#include <cstdint>
#include <string>

namespace varo::test {

struct ModelBytes {
  std::string bytes;

  // Header with the given magic, two unexamined bytes and a one-byte preamble.
  static ModelBytes WithMagic(const std::string& magic = "KXDM1.") {
    ModelBytes m;
    m.bytes = magic + "??" + std::string(1, '\x01');
    return m;
  }
  ModelBytes& Tag(int t) {
    bytes.push_back(static_cast<char>(t));
    return *this;
  }
  ModelBytes& I16(int v) {
    auto u = static_cast<uint16_t>(static_cast<int16_t>(v));
    bytes.push_back(static_cast<char>(u >> 8));
    bytes.push_back(static_cast<char>(u & 0xFF));
    return *this;
  }
  ModelBytes& Str(const std::string& s) {
    I16(static_cast<int>(s.size()));
    bytes += s;
    return *this;
  }
  ModelBytes& Byte(int b) { return Tag(b); }
  // Tag + value shorthands.
  ModelBytes& S(int t, const std::string& s) { return Tag(t).Str(s); }
  ModelBytes& N(int t, int v) { return Tag(t).I16(v); }
  ModelBytes& B(int t, int v) { return Tag(t).Byte(v); }
  ModelBytes& End() { return Tag(0); }
};

}  // namespace varo::test
