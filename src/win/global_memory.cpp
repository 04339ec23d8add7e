// Handle-named memory blocks for the print dialogs' settings.
#include "win/global_memory.h"

#include <map>
#include <vector>

namespace win {
namespace {

// The block's zero-filled bytes and how many GlobalLock calls are not yet matched by a
// GlobalUnlock.
struct Block {
  std::vector<unsigned char> bytes;
  int locks = 0;
};

struct Blocks {
  std::map<HGLOBAL, Block> blocks;
  HGLOBAL next = 0x10;
};

Blocks& B() {
  static Blocks b;
  return b;
}

constexpr std::size_t kMaxBlock = 64u << 20;  // settings blocks are tiny; refuse nonsense sizes

}  // namespace

HGLOBAL GlobalAlloc(UINT, std::size_t bytes) {
  if (bytes > kMaxBlock) return 0;
  Blocks& b = B();
  // Handles count up from 0x10; when the counter wraps to 0 it restarts at 0x10, so 0, the refusal
  // value, is never issued.
  HGLOBAL h = b.next++;
  if (b.next == 0) b.next = 0x10;
  // A zero-byte request still gets one byte, so the block has a real byte for GlobalLock to point
  // at.
  b.blocks[h].bytes.assign(bytes == 0 ? 1 : bytes, 0);  // always zero-filled
  return h;
}

void* GlobalLock(HGLOBAL block) {
  auto it = B().blocks.find(block);
  if (it == B().blocks.end()) return nullptr;
  ++it->second.locks;
  return it->second.bytes.data();
}

BOOL GlobalUnlock(HGLOBAL block) {
  auto it = B().blocks.find(block);
  if (it == B().blocks.end() || it->second.locks == 0) return FALSE;
  // TRUE while other locks remain, e.g. two locks then one unlock gives TRUE, the second gives
  // FALSE.
  return --it->second.locks > 0 ? TRUE : FALSE;
}

// erase returns how many entries it removed, so an unknown or already freed handle comes back
// unchanged.
HGLOBAL GlobalFree(HGLOBAL block) { return B().blocks.erase(block) ? 0 : block; }

std::size_t GlobalSize(HGLOBAL block) {
  auto it = B().blocks.find(block);
  return it == B().blocks.end() ? 0 : it->second.bytes.size();
}

}  // namespace win
