// The in-memory dialog template builder of the generated forms: a header and then one item per
// control, written in the classic (non-extended) binary layout that the dialog manager reads.
//
// A template is an owned, growable byte block; its size is kept as a 16-bit count as the block's
// format demands, so one template never exceeds 65,535 bytes (an item that would pass the limit is
// refused and the block stays as it was). Strings are written as UTF-16 with their terminator;
// class values up to 0x85 are the predefined class atoms, names are written as strings; header and
// items are padded to multiples of 4 bytes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "config/settings.h"
#include "win/types.h"

namespace varo {

struct DlgTemplate {
  std::vector<std::uint8_t> bytes;
  const void* Data() const { return bytes.data(); }
  std::uint16_t Size() const { return static_cast<std::uint16_t>(bytes.size()); }
  int ItemCount() const { return bytes.size() >= 10 ? bytes[8] | (bytes[9] << 8) : 0; }
};
using DlgTemplatePtr = std::unique_ptr<DlgTemplate>;

// Allocates a zero-filled block of exactly the header's size and writes the header (item count 0).
// Returns false, with *block null, when the header cannot be allocated.
[[nodiscard]] bool CreateDlgTemplate(DlgTemplatePtr* block, std::uint16_t* size, win::DWORD style, int x, int y, int cx,
                                     int cy, const std::string& menu, const std::string& className,
                                     const std::string& title, int pointSize, const std::string& face);

// Appends one item (its style gets WS_CHILD | WS_VISIBLE) and counts it. Returns false and leaves
// the block and *size unchanged when the block is null, the class is a number above 0x85 (neither
// a predefined atom nor a name), or the block would pass 65,535 bytes.
[[nodiscard]] bool AddDlgTemplateItem(DlgTemplate* block, std::uint16_t* size, const ControlClass& cls,
                                      const std::string& text, int id, int x, int y, int cx, int cy, win::DWORD style);

// Overwrites the header's position and size. A zero width shows "dx = 0", a zero height "dy = 0"
// (caption "SetDlgTemplateXYWH"), and the header keeps its old values.
void SetDlgTemplateXYWH(DlgTemplate* block, int x, int y, int cx, int cy);

// The header's fields, for callers that read a finished template back.
struct DlgTemplateRect {
  int x = 0, y = 0, cx = 0, cy = 0;
};
DlgTemplateRect DlgTemplateXYWH(const DlgTemplate& block);

}  // namespace varo
