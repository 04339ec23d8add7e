// The image table: BMP and PNG files decoded to premultiplied ARGB, encoded once as PNG for the
// displays, and the standard icons drawn with cairo.
//
//   1. table   2. BMP decoding   3. loading   4. standard icons   5. queries
#include "win/images.h"

#include <cairo.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "win/drawing.h"
#include "win/observe.h"

namespace win {
namespace {

// ---- 1. Table --------------------------------------------------------------------------------
struct Image {
  // Pixels are stored row-major without padding, width * height of them; png is encoded once when
  // the image is added.
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;  // premultiplied ARGB
  std::string png;
};

// An image handle is this base plus its table id; ids start at 1, so ImageIdOf rejects any handle
// at or below the base.
constexpr HGDIOBJ kImageBase = 0x01000000;
// Limits on each side (BMP, PNG and scaled images) and on a BMP's pixel count.
constexpr int kMaxSide = 16384;
constexpr long long kMaxPixels = 32LL * 1024 * 1024;

struct ImageTable {
  std::mutex mutex;  // displays read the PNG bytes from their own threads
  // Entries are shared_ptr to const and are never erased.
  std::map<int, std::shared_ptr<const Image>> images;
  // Standard icon number to table id, so each standard icon is drawn only once.
  std::map<WORD, int> standard;
  int next = 1;
};

ImageTable& I() {
  static ImageTable t;
  return t;
}

// cairo's PNG write callback: appends each chunk to the std::string passed as closure and never
// reports failure.
cairo_status_t AppendPng(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

// Copies a cairo surface into the table; 0 when it is not a usable image.
int Add(cairo_surface_t* surface) {
  if (!surface || cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) return 0;
  // Flushing makes any pending drawing visible in the surface data before it is copied.
  cairo_surface_flush(surface);
  auto img = std::make_shared<Image>();
  img->width = cairo_image_surface_get_width(surface);
  img->height = cairo_image_surface_get_height(surface);
  if (img->width <= 0 || img->height <= 0) return 0;
  int stride = cairo_image_surface_get_stride(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  img->pixels.resize(static_cast<size_t>(img->width) * static_cast<size_t>(img->height));
  // Copied row by row because cairo's stride may exceed width * 4 bytes.
  for (int y = 0; y < img->height; ++y)
    std::memcpy(&img->pixels[static_cast<size_t>(y) * static_cast<size_t>(img->width)],
                data + static_cast<ptrdiff_t>(y) * stride, static_cast<size_t>(img->width) * 4);
  // The id is taken only after encoding succeeds, so a failed image uses no id.
  if (cairo_surface_write_to_png_stream(surface, AppendPng, &img->png) != CAIRO_STATUS_SUCCESS) return 0;
  ImageTable& t = I();
  std::lock_guard<std::mutex> lock(t.mutex);
  int id = t.next++;
  t.images[id] = std::move(img);
  return id;
}

// When neither side changes, a new reference to src is returned instead of a copy; a side of 0 or
// less keeps the source size, e.g. 64x64 with cx=32, cy=0 gives 32x64. The caller destroys the
// result either way.
cairo_surface_t* Scaled(cairo_surface_t* src, int cx, int cy) {
  int w = cairo_image_surface_get_width(src), h = cairo_image_surface_get_height(src);
  if ((cx <= 0 || cx == w) && (cy <= 0 || cy == h)) return cairo_surface_reference(src);
  cx = cx > 0 ? std::min(cx, kMaxSide) : w;
  cy = cy > 0 ? std::min(cy, kMaxSide) : h;
  cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, cx, cy);
  cairo_t* cr = cairo_create(out);
  cairo_scale(cr, static_cast<double>(cx) / w, static_cast<double>(cy) / h);
  cairo_set_source_surface(cr, src, 0, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  return out;
}

// ---- 2. BMP decoding -------------------------------------------------------------------------
std::uint32_t U32(const std::string& d, size_t at) {
  // Little-endian read; the caller has already checked that the four bytes lie inside d.
  return static_cast<std::uint32_t>(static_cast<unsigned char>(d[at])) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(d[at + 1])) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(d[at + 2])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(d[at + 3])) << 24;
}
unsigned U16(const std::string& d, size_t at) {
  return static_cast<unsigned>(static_cast<unsigned char>(d[at])) |
         static_cast<unsigned>(static_cast<unsigned char>(d[at + 1])) << 8;
}

// Uncompressed (BI_RGB) and 16/32-bit BI_BITFIELDS bitmaps; every offset is checked against the
// file's size. Returns an ARGB32 surface or nullptr.
cairo_surface_t* DecodeBmp(const std::string& d) {
  // 54 bytes is the 14-byte file header plus the smallest (40-byte) info header accepted.
  if (d.size() < 54 || d[0] != 'B' || d[1] != 'M') return nullptr;
  std::uint32_t offBits = U32(d, 10), headerSize = U32(d, 14);
  if (headerSize < 40 || 14 + static_cast<size_t>(headerSize) > d.size()) return nullptr;
  auto width = static_cast<std::int32_t>(U32(d, 18)), height = static_cast<std::int32_t>(U32(d, 22));
  unsigned bits = U16(d, 28);
  std::uint32_t compression = U32(d, 30), colorsUsed = U32(d, 46);
  // A negative height means rows are stored top to bottom; otherwise the last row comes first.
  bool topDown = height < 0;
  long long w = width, h = topDown ? -static_cast<long long>(height) : height;
  // w * h is computed in long long, so the pixel limit check cannot overflow.
  if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide || w * h > kMaxPixels) return nullptr;
  // Only compression 0 (BI_RGB) and 3 (BI_BITFIELDS) are accepted, the latter just for 16 and 32
  // bits.
  if (compression != 0 && !(compression == 3 && (bits == 16 || bits == 32))) return nullptr;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return nullptr;
  // Default masks: 5-5-5 for 16 bits and 8-8-8 for 32 bits; palette and 24-bit images ignore them.
  std::uint32_t masks[3] = {0x7C00, 0x03E0, 0x001F};
  if (bits == 32) masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF;
  if (compression == 3) {
    size_t at = headerSize >= 52 ? 54 : 14 + headerSize;  // inside a V4/V5 header, or after it
    if (at + 12 > d.size()) return nullptr;
    for (int i = 0; i < 3; ++i) masks[i] = U32(d, at + 4 * static_cast<size_t>(i));
  }
  std::vector<std::uint32_t> palette;
  if (bits <= 8) {
    // The palette holds colorsUsed entries, or 2^bits when that is 0. Each 4-byte entry read
    // little-endian yields red, green and blue in cairo's 0xRRGGBB order once the top byte is
    // dropped.
    size_t n = colorsUsed ? colorsUsed : (1u << bits);
    if (n > 256) return nullptr;
    size_t at = 14 + headerSize;
    if (at + n * 4 > d.size()) return nullptr;
    for (size_t i = 0; i < n; ++i) palette.push_back(U32(d, at + i * 4) & 0xFFFFFF);
  }
  // Rows are padded to a multiple of 4 bytes: width 3 at 24 bits is 72 bits, (72 + 31) / 32 = 3
  // words, 12 bytes.
  size_t stride = static_cast<size_t>(((w * bits + 31) / 32) * 4);
  // Written as a subtraction so the check cannot overflow; after it every row read below lies
  // inside d.
  if (offBits > d.size() || stride * static_cast<size_t>(h) > d.size() - offBits) return nullptr;
  // Scales a masked field to 0..255: mask 0x7C00 shifts by 10 with max 31, so a field of 31 gives
  // 255 and 16 gives 131.
  auto channel = [](std::uint32_t v, std::uint32_t mask) -> std::uint32_t {
    if (!mask) return 0;
    int shift = 0;
    while (!((mask >> shift) & 1)) ++shift;
    std::uint32_t max = mask >> shift;
    return ((v & mask) >> shift) * 255 / max;
  };
  // An RGB24 surface ignores alpha, but every pixel is still written with 0xFF in the top byte.
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(w), static_cast<int>(h));
  unsigned char* out = cairo_image_surface_get_data(s);
  int outStride = cairo_image_surface_get_stride(s);
  for (long long y = 0; y < h; ++y) {
    // For a bottom-up file, output row y comes from stored row h - 1 - y.
    size_t row = offBits + stride * static_cast<size_t>(topDown ? y : h - 1 - y);
    auto* dst = reinterpret_cast<std::uint32_t*>(out + y * outStride);
    for (long long x = 0; x < w; ++x) {
      std::uint32_t px = 0;
      if (bits <= 8) {
        // Indexed pixels are packed high bits first: at 4 bits, x = 1 is bit 4 of byte 0, shifted
        // by 8 - 4 - 4 = 0, the low nibble. An index past the palette gives black.
        size_t bit = static_cast<size_t>(x) * bits;
        unsigned byte = static_cast<unsigned char>(d[row + bit / 8]);
        unsigned index = (byte >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
        px = index < palette.size() ? palette[index] : 0;
      } else if (bits == 24) {
        size_t at = row + static_cast<size_t>(x) * 3;
        // Stored as blue, green, red bytes, which assemble to 0xRRGGBB.
        px = static_cast<unsigned char>(d[at]) | static_cast<unsigned char>(d[at + 1]) << 8 |
             static_cast<unsigned char>(d[at + 2]) << 16;
      } else {
        std::uint32_t v =
            bits == 16 ? U16(d, row + static_cast<size_t>(x) * 2) : U32(d, row + static_cast<size_t>(x) * 4);
        px = channel(v, masks[0]) << 16 | channel(v, masks[1]) << 8 | channel(v, masks[2]);
      }
      dst[x] = 0xFF000000u | px;
    }
  }
  // Tells cairo its data was written directly.
  cairo_surface_mark_dirty(s);
  return s;
}

cairo_status_t ReadPng(void* closure, unsigned char* data, unsigned int length) {
  // The closure is the data and a read position; a read past the end fails, so a truncated PNG
  // gives an error status.
  auto* in = static_cast<std::pair<const std::string*, size_t>*>(closure);
  if (in->second + length > in->first->size()) return CAIRO_STATUS_READ_ERROR;
  std::memcpy(data, in->first->data() + in->second, length);
  in->second += length;
  return CAIRO_STATUS_SUCCESS;
}

// ---- 3. Loading ------------------------------------------------------------------------------
int LoadFile(const char* path, int cx, int cy) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return 0;
  std::string data((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  cairo_surface_t* s = nullptr;
  // PNG is recognised by its 8-byte signature; everything else is tried as BMP.
  if (data.size() >= 8 && data.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0) {
    std::pair<const std::string*, size_t> in{&data, 0};
    s = cairo_image_surface_create_from_png_stream(ReadPng, &in);
    // A PNG with a side above kMaxSide is refused, as DecodeBmp refuses such a BMP.
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS || cairo_image_surface_get_width(s) > kMaxSide ||
        cairo_image_surface_get_height(s) > kMaxSide) {
      cairo_surface_destroy(s);
      return 0;
    }
  } else {
    s = DecodeBmp(data);
  }
  if (!s) return 0;
  // Scaled returns either a new surface or an extra reference to s, so sized and s each hold one
  // reference to release.
  cairo_surface_t* sized = Scaled(s, cx, cy);
  int id = Add(sized);
  cairo_surface_destroy(sized);
  cairo_surface_destroy(s);
  return id;
}

// ---- 4. Standard icons -----------------------------------------------------------------------
int DrawStandardIcon(WORD idi) {
  // A 32x32 ARGB surface starts fully transparent, so only the drawn shape is opaque.
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 32, 32);
  cairo_t* cr = cairo_create(s);
  auto glyph = [&](const char* text, double size, double y) {
    cairo_select_font_face(cr, "Liberation Serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, size);
    cairo_text_extents_t e;
    cairo_text_extents(cr, text, &e);
    // Centres the glyph on x = 16 using its ink width and bearing; y is the baseline.
    cairo_move_to(cr, 16 - e.width / 2 - e.x_bearing, y);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_show_text(cr, text);
  };
  switch (idi) {
    case IDI_HAND:  // a red disc with a white cross
      cairo_arc(cr, 16, 16, 14, 0, 2 * M_PI);
      cairo_set_source_rgb(cr, 0.8, 0, 0);
      cairo_fill(cr);
      cairo_set_source_rgb(cr, 1, 1, 1);
      cairo_set_line_width(cr, 3.5);
      cairo_move_to(cr, 10, 10), cairo_line_to(cr, 22, 22);
      cairo_move_to(cr, 22, 10), cairo_line_to(cr, 10, 22);
      cairo_stroke(cr);
      break;
    case IDI_EXCLAMATION:  // a yellow triangle with "!"
      cairo_move_to(cr, 16, 2), cairo_line_to(cr, 30, 29), cairo_line_to(cr, 2, 29), cairo_close_path(cr);
      cairo_set_source_rgb(cr, 1, 0.85, 0);
      cairo_fill_preserve(cr);
      cairo_set_source_rgb(cr, 0, 0, 0);
      cairo_set_line_width(cr, 1);
      cairo_stroke(cr);
      cairo_select_font_face(cr, "Liberation Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
      cairo_set_font_size(cr, 20);
      cairo_move_to(cr, 13, 27);
      cairo_show_text(cr, "!");
      break;
    case IDI_QUESTION:
    case IDI_ASTERISK:  // a blue disc with "?" or "i"
      cairo_arc(cr, 16, 16, 14, 0, 2 * M_PI);
      cairo_set_source_rgb(cr, 0, 0.3, 0.8);
      cairo_fill(cr);
      glyph(idi == IDI_QUESTION ? "?" : "i", 22, 24);
      break;
    // Covers IDI_APPLICATION and any other number that reaches here.
    default:  // the application: a window
      cairo_rectangle(cr, 3, 5, 26, 22);
      cairo_set_source_rgb(cr, 1, 1, 1);
      cairo_fill_preserve(cr);
      cairo_set_source_rgb(cr, 0, 0, 0);
      cairo_set_line_width(cr, 1);
      cairo_stroke(cr);
      cairo_rectangle(cr, 3, 5, 26, 5);
      cairo_set_source_rgb(cr, 0, 0, 0.5);
      cairo_fill(cr);
  }
  cairo_destroy(cr);
  int id = Add(s);
  cairo_surface_destroy(s);
  return id;
}

}  // namespace

HANDLE LoadImageA(HINSTANCE, const char* name, UINT type, int cx, int cy, UINT flags) {
  if (!name) return 0;
  // A numeric name only yields a standard icon, and only when an icon is asked for.
  if (IS_INTRESOURCE(name)) {  // a standard icon by number
    if (type != IMAGE_ICON) return 0;
    WORD idi = static_cast<WORD>(reinterpret_cast<std::uintptr_t>(name));
    int id = detail::StandardIcon(idi);
    return id ? kImageBase + static_cast<HGDIOBJ>(id) : 0;
  }
  if (type != IMAGE_BITMAP && type != IMAGE_ICON) return 0;
  // LR_DEFAULTSIZE makes an icon 32x32 only when both sizes are 0. No other flag is looked at, and
  // name is always read as a file path.
  if ((flags & LR_DEFAULTSIZE) && type == IMAGE_ICON && cx == 0 && cy == 0) cx = cy = 32;
  int id = LoadFile(name, cx, cy);
  return id ? kImageBase + static_cast<HGDIOBJ>(id) : 0;
}

HBITMAP LoadBitmapA(HINSTANCE instance, const char* name) {
  return LoadImageA(instance, name, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE);
}

// Nothing is released; any known image handle gives TRUE and its entry stays in the table.
BOOL DestroyIcon(HICON icon) { return detail::IsImageHandle(icon) ? TRUE : FALSE; }

bool ImagePng(int id, std::string* png) {
  ImageTable& t = I();
  std::lock_guard<std::mutex> lock(t.mutex);
  auto it = t.images.find(id);
  if (it == t.images.end()) return false;
  // The bytes are copied while the lock is held, so a display thread always gets a complete copy.
  if (png) *png = it->second->png;
  return true;
}

// ---- 5. Queries ------------------------------------------------------------------------------
namespace detail {

bool IsImageHandle(HGDIOBJ handle) { return ImageIdOf(handle) != 0; }

int ImageIdOf(HGDIOBJ handle) {
  // Bare IDI numbers, far below kImageBase, also count as handles and map to the standard icon,
  // drawing it on first use.
  if (handle >= IDI_APPLICATION && handle <= IDI_ASTERISK) return StandardIcon(static_cast<WORD>(handle));
  if (handle <= kImageBase) return 0;
  int id = static_cast<int>(handle - kImageBase);
  ImageTable& t = I();
  std::lock_guard<std::mutex> lock(t.mutex);
  return t.images.count(id) ? id : 0;
}

int StandardIcon(WORD idi) {
  if (idi < IDI_APPLICATION || idi > IDI_ASTERISK) return 0;
  {
    ImageTable& t = I();
    std::lock_guard<std::mutex> lock(t.mutex);
    auto it = t.standard.find(idi);
    if (it != t.standard.end()) return it->second;
  }
  int id = DrawStandardIcon(idi);
  ImageTable& t = I();
  std::lock_guard<std::mutex> lock(t.mutex);
  // emplace keeps whichever id was stored first if another thread drew the same icon meanwhile.
  return t.standard.emplace(idi, id).first->second;
}

bool ImageSize(int id, int* width, int* height) {
  // A local pointer receives the pixels, which the size query does not need.
  const std::uint32_t* px;
  return ImagePixels(id, width, height, &px);
}

bool ImagePixels(int id, int* width, int* height, const std::uint32_t** pixels) {
  ImageTable& t = I();
  std::lock_guard<std::mutex> lock(t.mutex);
  auto it = t.images.find(id);
  if (it == t.images.end()) return false;
  if (width) *width = it->second->width;
  if (height) *height = it->second->height;
  if (pixels) *pixels = it->second->pixels.data();  // images are never removed
  return true;
}

}  // namespace detail
}  // namespace win
