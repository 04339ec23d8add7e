// Bitmaps and icons: loading BMP and PNG files, the standard icons, and the handles that painting
// (paint.h) draws with BitBlt / StretchBlt / DrawIcon. A loaded image never changes its pixels;
// snapshots refer to it by id and displays fetch the PNG bytes once (ImagePng in observe.h).
#pragma once

#include "win/types.h"

namespace win {

using HBITMAP = HGDIOBJ;
using HANDLE = HGDIOBJ;

inline constexpr UINT IMAGE_BITMAP = 0, IMAGE_ICON = 1, IMAGE_CURSOR = 2;
inline constexpr UINT LR_DEFAULTCOLOR = 0x0, LR_LOADFROMFILE = 0x10, LR_DEFAULTSIZE = 0x40, LR_SHARED = 0x8000;

struct BITMAP {
  LONG bmType = 0, bmWidth = 0, bmHeight = 0, bmWidthBytes = 0;
  WORD bmPlanes = 1, bmBitsPixel = 32;
  void* bmBits = nullptr;
};

// Loads a BMP (1, 4, 8, 16, 24 or 32 bits, uncompressed) or PNG file; the name is a file path
// (the program's resources are files). 0 when the file is missing, unreadable or not an image.
// cx, cy: the size wanted (0 keeps the file's size); the image is scaled when they differ.
HANDLE LoadImageA(HINSTANCE instance, const char* name, UINT type, int cx, int cy, UINT flags);
HBITMAP LoadBitmapA(HINSTANCE instance, const char* name);
BOOL DestroyIcon(HICON icon);

namespace detail {
// The image id of a bitmap or icon handle (a standard IDI_ icon included); 0 when none.
int ImageIdOf(HGDIOBJ handle);
bool IsImageHandle(HGDIOBJ handle);
// The image id of a standard icon (IDI_HAND, IDI_QUESTION, IDI_EXCLAMATION, IDI_ASTERISK,
// IDI_APPLICATION), drawn once on first use.
int StandardIcon(WORD idi);
bool ImageSize(int id, int* width, int* height);
// Premultiplied ARGB pixels, row by row (what a printer DC draws).
bool ImagePixels(int id, int* width, int* height, const std::uint32_t** pixels);
}  // namespace detail

}  // namespace win
