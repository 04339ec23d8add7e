// The classic binary dialog template: parsing it into a plain description (the dialog manager
// builds windows from that), and a small writer that produces the same bytes, used for the
// layer's own dialogs (message boxes, common dialogs, property-sheet frames) and for named
// dialog resources.
//
// Layout: a header (style, extended style, item count, x, y, cx, cy, menu, class, title and, with
// DS_SETFONT, point size and face) then DWORD-aligned items (style, extended style, x, y, cx, cy,
// id, class, text, creation-data size and data). A menu, class or item text is either a UTF-16
// string with its terminator, 0xFFFF followed by an ordinal, or (menu and class) a single 0. Item
// classes 0x80..0x85 are the predefined atoms. The extended form (signature 1, 0xFFFF) is read too.
// Strings become UTF-8 here; the writer takes UTF-8.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "win/types.h"

namespace win {

struct DialogItemTemplate {
  DWORD style = 0, exStyle = 0;
  std::int16_t x = 0, y = 0, cx = 0, cy = 0;
  int id = 0;             // 0xFFFF in a classic template reads as -1
  std::string className;  // predefined atoms resolved to their names ("Button", ...)
  std::string text;
  WORD textOrdinal = 0;  // text given as 0xFFFF + ordinal (an icon or bitmap resource)
  std::vector<std::uint8_t> creationData;
};

struct DialogTemplate {
  DWORD style = 0, exStyle = 0;
  std::int16_t x = 0, y = 0, cx = 0, cy = 0;
  std::string menu;  // empty: no menu
  WORD menuOrdinal = 0;
  std::string className;  // empty: the standard dialog class
  std::string title;
  WORD pointSize = 0;  // DS_SETFONT only
  std::string face;
  bool extended = false;
  std::vector<DialogItemTemplate> items;
};

// Parses `size` bytes (pass SIZE_MAX when the caller only has a pointer, as the classic calls do:
// the item count then bounds the walk). FALSE with a reason when the bytes run out or are invalid.
[[nodiscard]] bool ParseDialogTemplate(const void* data, std::size_t size, DialogTemplate* out, std::string* error);

// Writes a parsed template back as a classic template (item extended styles and creation data
// kept; the extended header's help ids, weight and italic are dropped). Used to adjust a template
// the program gave before creating it (the property sheet turns pages into child dialogs).
std::vector<std::uint8_t> WriteDialogTemplate(const DialogTemplate& t);

// The predefined class atoms a template item names its class by.
namespace atom {
inline constexpr WORD kButton = 0x80, kEdit = 0x81, kStatic = 0x82, kListBox = 0x83, kScrollBar = 0x84,
                      kComboBox = 0x85;
}  // namespace atom

// Name of a predefined class atom (atom::kButton "Button" ... atom::kComboBox "ComboBox"); nullptr
// for others.
const char* PredefinedClassName(WORD atom);

// The one writer of classic templates (the dialogs of this layer, the form builder, the
// application's resources). Items get WS_CHILD | WS_VISIBLE added, as the form builder does. A
// template's size is kept in 16 bits by its users, so the writer never lets one pass 65,535 bytes:
// an item that would is refused and the template stays as it was.
class DialogTemplateWriter {
 public:
  static constexpr std::size_t kMaxSize = 0xFFFF;
  static constexpr WORD kLastPredefinedAtom = atom::kComboBox;
  // A face that is not empty adds DS_SETFONT; the font is written only with DS_SETFONT.
  DialogTemplateWriter(DWORD style, int x, int y, int cx, int cy, const std::string& title,
                       const std::string& className = "", const std::string& face = "MS Sans Serif", int pointSize = 8,
                       const std::string& menu = "");
  // Continues a template written before (header and items as this writer writes them).
  explicit DialogTemplateWriter(std::vector<std::uint8_t> existing) : bytes_(std::move(existing)) {}
  // classAtom: 0x80..0x85 for the predefined classes, 0 to use className. False (nothing
  // written) for another atom or when the template would pass kMaxSize.
  bool AddItem(WORD classAtom, const std::string& className, const std::string& text, int id, int x, int y, int cx,
               int cy, DWORD style);
  bool AddItem(WORD classAtom, const std::string& text, int id, int x, int y, int cx, int cy, DWORD style) {
    return AddItem(classAtom, "", text, id, x, y, cx, cy, style);
  }
  // Overwrites the header's position and size.
  void SetRect(int x, int y, int cx, int cy);
  const std::vector<std::uint8_t>& Bytes() const { return bytes_; }
  std::vector<std::uint8_t> TakeBytes() { return std::move(bytes_); }
  const void* Data() const { return bytes_.data(); }
  std::size_t Size() const { return bytes_.size(); }
  int ItemCount() const { return bytes_.size() >= 10 ? bytes_[8] | (bytes_[9] << 8) : 0; }

 private:
  void Word(WORD v);
  void Dword(DWORD v);
  void String(const std::string& utf8);
  void Align4();
  std::vector<std::uint8_t> bytes_;
};

// UTF-8 <-> UTF-16 helpers the template code uses.
std::u16string Utf8ToUtf16(const std::string& s);
std::string Utf16ToUtf8(const std::u16string& s);

}  // namespace win
