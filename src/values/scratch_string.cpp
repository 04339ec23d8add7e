// The scratch-string pool: slots keep their buffer once allocated and are reused lowest first.
#include "values/scratch_string.h"

#include <memory>

#include "config/ui_hooks.h"

namespace varo {
namespace {

struct Slot {
  std::unique_ptr<char[]> buffer;
  bool inUse = false;
};

// The pool lives in a function-local static array, so its slots exist from the first call until
// the program ends and every pool function sees the same twenty slots.
Slot (&Slots())[TempStringPool::kSlots] {
  static Slot slots[TempStringPool::kSlots];
  return slots;
}

}  // namespace

char* TempStringPool::Take() {
  auto& slots = Slots();
  int freeWithBuffer = -1, withoutBuffer = -1;
  // Scans from the highest index down so the last assignment keeps the lowest index. A free slot
  // that already has a buffer is preferred over allocating a new one: with slot 0 in use, slot 1
  // free with a buffer and slot 2 without one, slot 1 is chosen.
  for (int i = kSlots - 1; i >= 0; --i) {
    if (slots[i].buffer) {
      if (!slots[i].inUse) freeWithBuffer = i;
    } else {
      withoutBuffer = i;
    }
  }
  int chosen = freeWithBuffer >= 0 ? freeWithBuffer : withoutBuffer;
  // chosen stays negative only when every slot has a buffer and all of them are in use.
  if (chosen < 0) FatalError("Too many temporary strings allocated");
  Slot& slot = slots[chosen];
  if (!slot.buffer) slot.buffer = std::make_unique<char[]>(kBufferSize);
  slot.inUse = true;
  // The zero first byte makes a reused buffer read as an empty C string.
  slot.buffer[0] = 0;
  return slot.buffer.get();
}

void TempStringPool::GiveBack(char*& buffer) {
  for (Slot& slot : Slots()) {
    // The buffer check keeps a null pointer from matching a slot that has no buffer yet.
    if (slot.buffer && slot.buffer.get() == buffer) {
      slot.inUse = false;
      buffer = nullptr;
      return;
    }
  }
  FatalError("Temporary string buffer not located");
}

int TempStringPool::InUse() {
  int n = 0;
  for (const Slot& slot : Slots()) n += slot.inUse ? 1 : 0;
  return n;
}

void TempStringPool::FreeAll() {
  for (Slot& slot : Slots()) {
    // Once the buffers are released, a later Take allocates them again.
    slot.buffer.reset();
    slot.inUse = false;
  }
}

}  // namespace varo
