// The template builder writes the classic layout byte for byte: header with and without padding,
// the font part, atom and named-class items, the item count, and the size checks.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "forms/templates/dlg_template.h"
#include "support/ui_capture.h"
#include "win/dialog_template.h"

namespace varo {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Little-endian helpers to spell expected bytes.
void W(Bytes& b, std::uint16_t v) { b.push_back(v & 0xFF), b.push_back(v >> 8); }
// Writes a 32-bit value as two little-endian words, low word first.
void D(Bytes& b, std::uint32_t v) { W(b, v & 0xFFFF), W(b, v >> 16); }
// Writes each ASCII character as a 16-bit unit plus a zero terminator, so "AB" takes 6 bytes.
void S(Bytes& b, const char* ascii) {
  for (const char* p = ascii; *p; ++p) W(b, static_cast<std::uint8_t>(*p));
  W(b, 0);
}

TEST(DlgTemplate, HeaderWithoutPaddingWhenStringsEndOnFourBytes) {
  DlgTemplatePtr t;
  std::uint16_t size = 0;
  // 18 + 2 * (1 + 1 + 3) = 28: a multiple of 4, no extra bytes.
  ASSERT_TRUE(CreateDlgTemplate(&t, &size, 0x80C00000, 1, 2, 300, 200, "", "", "AB", 8, "ignored"));
  Bytes want;
  // Style, extended style 0, item count 0, x, y, cx and cy come first, followed by the menu, class
  // and title strings. With this style no point size or face is written, so "ignored" never
  // appears.
  D(want, 0x80C00000), D(want, 0), W(want, 0), W(want, 1), W(want, 2), W(want, 300), W(want, 200);
  S(want, ""), S(want, ""), S(want, "AB");
  EXPECT_EQ(size, 28);
  EXPECT_EQ(t->bytes, want);
}

TEST(DlgTemplate, HeaderWithFontIsPaddedToFourBytes) {
  DlgTemplatePtr t;
  std::uint16_t size = 0;
  // 18 + 2 * (1 + 8 + 2) + 2 + 2 * 14 = 70, padded to 72.
  ASSERT_TRUE(CreateDlgTemplate(&t, &size, 0x90CA0040, 30, 20, 360, 1, "", "EditDlg", "T", 8, "MS Sans Serif"));
  Bytes want;
  D(want, 0x90CA0040), D(want, 0), W(want, 0), W(want, 30), W(want, 20), W(want, 360), W(want, 1);
  // The final W(want, 0) holds the two padding bytes that take 70 to 72.
  S(want, ""), S(want, "EditDlg"), S(want, "T"), W(want, 8), S(want, "MS Sans Serif"), W(want, 0);
  EXPECT_EQ(size, 72);
  EXPECT_EQ(t->bytes, want);
}

TEST(DlgTemplate, AtomAndNamedClassItems) {
  DlgTemplatePtr t;
  std::uint16_t size = 0;
  ASSERT_TRUE(CreateDlgTemplate(&t, &size, 0, 0, 0, 10, 10, "", "", "AB", 8, ""));
  ASSERT_EQ(size, 28);
  // Class 0x85 is still an atom: 22 + 2 (empty text) + 2 = 26, padded to 28.
  ASSERT_TRUE(AddDlgTemplateItem(t.get(), &size, ControlClass{0x85u}, "", -1, 4, 5, 60, 70, 0xA30043));
  // A named class: 18 + 2 * 18 + 2 * 2 + 2 = 60.
  ASSERT_TRUE(AddDlgTemplateItem(t.get(), &size, ControlClass{std::string("SysDateTimePick32")}, "x", 3007, 1, 2, 65,
                                 12, 0x830022));
  // The item count is the word at offset 8, after the two 32-bit style fields, and rises from 0 to
  // 2.
  Bytes want(t->bytes.begin(), t->bytes.begin() + 28);
  want[8] = 2;  // item count
  // The style given as 0xA30043 is written as 0x50A30043. Id -1 is written as 0xFFFF, and the atom
  // class as 0xFFFF followed by 0x85. Then come the empty title, a zero word after the title and
  // two padding bytes.
  D(want, 0x50A30043), D(want, 0), W(want, 4), W(want, 5), W(want, 60), W(want, 70), W(want, 0xFFFF);
  W(want, 0xFFFF), W(want, 0x85), S(want, ""), W(want, 0), W(want, 0);
  // The named class uses 18 units for "SysDateTimePick32", 2 for "x" and a zero word after the
  // title: 60 bytes, already a multiple of four.
  D(want, 0x50830022), D(want, 0), W(want, 1), W(want, 2), W(want, 65), W(want, 12), W(want, 3007);
  S(want, "SysDateTimePick32"), S(want, "x"), W(want, 0);
  EXPECT_EQ(size, 28 + 28 + 60);
  EXPECT_EQ(t->bytes, want);
  EXPECT_EQ(t->ItemCount(), 2);

  // The layer reads the same template back.
  win::DialogTemplate parsed;
  std::string error;
  // The parser reads the bytes back, showing that atom 0x85 names "ComboBox" and that id -1
  // survives.
  ASSERT_TRUE(win::ParseDialogTemplate(t->Data(), t->Size(), &parsed, &error)) << error;
  ASSERT_EQ(parsed.items.size(), 2u);
  EXPECT_EQ(parsed.items[0].className, "ComboBox");
  EXPECT_EQ(parsed.items[0].id, -1);
  EXPECT_EQ(parsed.items[1].className, "SysDateTimePick32");
}

TEST(DlgTemplate, RefusedItemsLeaveTheBlockAndCountAlone) {
  DlgTemplatePtr t;
  std::uint16_t size = 0;
  ASSERT_TRUE(CreateDlgTemplate(&t, &size, 0, 0, 0, 10, 10, "", "", "", 8, ""));
  const Bytes before = t->bytes;
  // An unknown class (0x86) and a null template are both refused without touching the block.
  EXPECT_FALSE(AddDlgTemplateItem(t.get(), &size, ControlClass{0x86u}, "", 1, 0, 0, 1, 1, 0));
  EXPECT_FALSE(AddDlgTemplateItem(nullptr, &size, ControlClass{0x80u}, "", 1, 0, 0, 1, 1, 0));
  EXPECT_EQ(t->bytes, before);
  // The 16-bit size is a hard limit: items stop fitting before it wraps.
  const std::string text(1000, 'x');
  int added = 0;
  while (AddDlgTemplateItem(t.get(), &size, ControlClass{0x82u}, text, added, 0, 0, 1, 1, 0)) ++added;
  EXPECT_GT(added, 30);
  EXPECT_EQ(t->ItemCount(), added);
  EXPECT_EQ(size, t->bytes.size());
  EXPECT_LE(t->bytes.size(), 65535u);
  EXPECT_EQ(size % 4, 0);
}

TEST(DlgTemplate, SetXYWHRefusesZeroWidthOrHeight) {
  test::UiCapture ui;
  DlgTemplatePtr t;
  std::uint16_t size = 0;
  ASSERT_TRUE(CreateDlgTemplate(&t, &size, 0, 1, 2, 3, 4, "", "", "", 8, ""));
  // A zero width or height raises a message box and leaves the rectangle as it was, as the 1, 2,
  // 3, 4 read back shows.
  SetDlgTemplateXYWH(t.get(), 5, 6, 0, 8);
  SetDlgTemplateXYWH(t.get(), 5, 6, 7, 0);
  ASSERT_EQ(ui.boxes.size(), 2u);
  EXPECT_EQ(ui.boxes[0].text, "dx = 0");
  EXPECT_EQ(ui.boxes[1].text, "dy = 0");
  EXPECT_EQ(ui.boxes[1].caption, "SetDlgTemplateXYWH");
  DlgTemplateRect r = DlgTemplateXYWH(*t);
  EXPECT_EQ(r.x, 1);
  EXPECT_EQ(r.y, 2);
  EXPECT_EQ(r.cx, 3);
  EXPECT_EQ(r.cy, 4);
  SetDlgTemplateXYWH(t.get(), 5, 6, 7, 8);
  r = DlgTemplateXYWH(*t);
  EXPECT_EQ(r.x, 5);
  EXPECT_EQ(r.y, 6);
  EXPECT_EQ(r.cx, 7);
  EXPECT_EQ(r.cy, 8);
}

}  // namespace
}  // namespace varo
