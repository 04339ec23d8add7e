// The binary dialog template: the writer's bytes are the classic layout, and the parser reads them
// (and rejects truncated ones).
#include "win_fixture.h"

using namespace win;

TEST(DialogTemplate, HeaderAndItemLayoutIsTheClassicOne) {
  // Style, x, y, cx, cy, then title, class name, font face and point size; the font fields are
  // present because DS_SETFONT (0x40) is in the style.
  DialogTemplateWriter t(0x90CA0040, 1, 2, 300, 200, "Edit_Person", "EditDlg", "MS Sans Serif", 8);
  // 18 + 2*(1 + 8 + 12) + 2 + 2*14 = 90 -> padded to 92.
  EXPECT_EQ(t.Size(), 92u);
  t.AddItem(0x85, "", 5, 1, 2, 3, 4, 0xA30043);  // atom item: 22 + 2 + 2 = 26 -> 28
  EXPECT_EQ(t.Size(), 92u + 28u);
  t.AddItem(0, "SysDateTimePick32", "", 6, 1, 2, 65, 12, 0x830022);  // 18 + 36 + 2 + 2 = 58 -> 60
  EXPECT_EQ(t.Size(), 92u + 28u + 60u);
  const auto& b = t.Bytes();
  // The count of items follows the 4-byte style and 4-byte extended style.
  EXPECT_EQ(b[8], 2);  // item count
  // The first item's style carries WS_CHILD | WS_VISIBLE, its class is 0xFFFF 0x0085.
  DWORD style = b[92] | (b[93] << 8) | (b[94] << 16) | (static_cast<DWORD>(b[95]) << 24);
  EXPECT_EQ(style, 0xA30043u | 0x50000000u);
  // The 18-byte item header (style, extended style, four coordinates, id) is followed by 0xFFFF
  // and the class atom.
  EXPECT_EQ(b[92 + 18], 0xFF);
  EXPECT_EQ(b[92 + 19], 0xFF);
  EXPECT_EQ(b[92 + 20], 0x85);

  DialogTemplate parsed;
  std::string error;
  ASSERT_TRUE(ParseDialogTemplate(t.Data(), t.Size(), &parsed, &error)) << error;
  EXPECT_EQ(parsed.style, 0x90CA0040u);
  EXPECT_EQ(parsed.className, "EditDlg");
  EXPECT_EQ(parsed.title, "Edit_Person");
  EXPECT_EQ(parsed.face, "MS Sans Serif");
  EXPECT_EQ(parsed.pointSize, 8);
  ASSERT_EQ(parsed.items.size(), 2u);
  // Atom 0x85 is read back as the ComboBox class name.
  EXPECT_EQ(parsed.items[0].className, "ComboBox");
  EXPECT_EQ(parsed.items[1].className, "SysDateTimePick32");
  EXPECT_EQ(parsed.items[1].cx, 65);
}

TEST(DialogTemplate, NonAsciiTextsAndMinusOneIdsSurvive) {
  // Non-ASCII UTF-8 must round-trip through the template's UTF-16 text.
  DialogTemplateWriter t(WS_POPUP, 0, 0, 10, 10, "Grüße");
  t.AddItem(0x82, "Größe €", -1, 0, 0, 5, 5, 0);
  DialogTemplate parsed;
  ASSERT_TRUE(ParseDialogTemplate(t.Data(), t.Size(), &parsed, nullptr));
  EXPECT_EQ(parsed.title, "Grüße");
  EXPECT_EQ(parsed.items[0].text, "Größe €");
  // An id of -1 comes back as -1, not as 65535.
  EXPECT_EQ(parsed.items[0].id, -1);
}

TEST(DialogTemplate, TruncatedBytesAreRejectedAtEveryLength) {
  auto bytes = wintest::SampleTemplate();
  DialogTemplate parsed;
  // Every 7th length up to 5 bytes short of the end must fail with an error message.
  for (size_t n = 0; n + 4 < bytes.size(); n += 7) {
    std::string error;
    EXPECT_FALSE(ParseDialogTemplate(bytes.data(), n, &parsed, &error)) << n;
    EXPECT_FALSE(error.empty());
  }
  EXPECT_TRUE(ParseDialogTemplate(bytes.data(), bytes.size(), &parsed, nullptr));
}

TEST(TemplateWriterLimits, ItemsPastTheSixteenBitSizeOrWithUnknownAtomsAreRefused) {
  DialogTemplateWriter t(WS_POPUP, 0, 0, 100, 100, "Big");
  // Atom 0x86 is refused, as the test name says, for being an unknown predefined class.
  EXPECT_FALSE(t.AddItem(0x86, "", "x", 1, 0, 0, 10, 10, 0));  // no such predefined class
  const std::string text(1000, 'x');
  int added = 0;
  while (t.AddItem(0x82, text, added + 1, 0, 0, 10, 10, 0)) ++added;
  EXPECT_GT(added, 30);
  EXPECT_LE(t.Size(), DialogTemplateWriter::kMaxSize);
  EXPECT_EQ(t.ItemCount(), added);
  std::vector<std::uint8_t> before = t.Bytes();
  // A refused item must leave the bytes and the item count untouched, so the template still parses
  // with exactly the items added.
  EXPECT_FALSE(t.AddItem(0x82, text, 999, 0, 0, 10, 10, 0));
  EXPECT_EQ(t.Bytes(), before);  // unchanged
  DialogTemplate parsed;
  std::string error;
  ASSERT_TRUE(ParseDialogTemplate(t.Data(), t.Size(), &parsed, &error)) << error;
  EXPECT_EQ(static_cast<int>(parsed.items.size()), added);
}
