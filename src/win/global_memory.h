// Movable memory blocks named by handles (GlobalAlloc and friends), the classic way the print
// dialogs hand the chosen printer's settings (DEVMODEA) and names (DEVNAMES) to the program and
// take them back on the next call. A block stays put while the program holds it; handles are
// checked against the table, so a freed or unknown handle is simply refused.
#pragma once

#include <cstddef>

#include "win/types.h"

namespace win {

using HGLOBAL = std::uint32_t;

inline constexpr UINT GMEM_FIXED = 0x0, GMEM_MOVEABLE = 0x2, GMEM_ZEROINIT = 0x40, GHND = GMEM_MOVEABLE | GMEM_ZEROINIT,
                      GPTR = GMEM_FIXED | GMEM_ZEROINIT;

HGLOBAL GlobalAlloc(UINT flags, std::size_t bytes);  // 0 when bytes is absurdly large
void* GlobalLock(HGLOBAL block);                     // nullptr for an unknown handle
BOOL GlobalUnlock(HGLOBAL block);                    // FALSE once the lock count is back to 0
HGLOBAL GlobalFree(HGLOBAL block);                   // 0 on success, the handle on failure
std::size_t GlobalSize(HGLOBAL block);

}  // namespace win
