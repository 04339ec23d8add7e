// TempStringPool: twenty 8192-byte scratch text buffers lent to operations that build text.
//
// Take a buffer with ScratchString (a guard that gives it back when it goes out of scope); the raw
// Take/GiveBack pair exists for code that must hand a buffer across calls. Taking a 21st buffer, or
// giving back one the pool did not lend, ends the program through FatalError.
#pragma once

#include <cstddef>

namespace varo {

class TempStringPool {
 public:
  static constexpr int kSlots = 20;
  static constexpr size_t kBufferSize = 8192;

  // A free buffer whose first byte is 0. Fatal "Too many temporary strings allocated" when all 20
  // are in use.
  static char* Take();
  // Returns a buffer to the pool and clears the caller's pointer. Fatal "Temporary string buffer not
  // located" when the pointer is not one of the pool's buffers.
  static void GiveBack(char*& buffer);
  // Number of buffers currently lent out.
  static int InUse();
  // Frees every buffer (end of the run). Buffers still lent out are freed too.
  static void FreeAll();
};

// A scratch buffer borrowed for the lifetime of the guard.
class ScratchString {
 public:
  ScratchString() : buffer_(TempStringPool::Take()) {}
  ~ScratchString() {
    if (buffer_) TempStringPool::GiveBack(buffer_);
  }
  ScratchString(const ScratchString&) = delete;
  ScratchString& operator=(const ScratchString&) = delete;

  char* data() { return buffer_; }
  const char* c_str() const { return buffer_; }
  static constexpr size_t capacity() { return TempStringPool::kBufferSize; }

 private:
  char* buffer_;
};

}  // namespace varo
