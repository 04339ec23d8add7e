// Buffered files: shares of the common buffer, directions, text mode, lines, limits and guards.
#include "values/buffered_file.h"

#include <gtest/gtest.h>

#include <string>

#include "support/temp_dir.h"
#include "support/ui_capture.h"

namespace varo {
namespace {

using test::TempDir;
using test::UiCapture;

class BufferedFileTest : public ::testing::Test {
 protected:
  // BufferedFile keeps its open files in static state shared by all tests, so closing everything
  // after each test keeps slots and shares from carrying over.
  ~BufferedFileTest() override { BufferedFile::CloseAll(); }
  TempDir dir;
};

// Reads until GetChar returns -1, so the result shows any line-end translation of the mode the
// file was opened in.
std::string ReadAll(FileSlot f) {
  std::string s;
  for (int c; (c = BufferedFile::GetChar(f)) != -1;) s.push_back(static_cast<char>(c));
  return s;
}

TEST_F(BufferedFileTest, SharesAreRedividedWithoutLosingBufferedData) {
  FileSlot a = BufferedFile::Open(dir.File("a").c_str(), "wb");
  // With one file open, that file's share is the whole common buffer.
  EXPECT_EQ(BufferedFile::ShareSize(), 8192u);
  FileSlot b = BufferedFile::Open(dir.File("b").c_str(), "wb");
  ASSERT_NE(a, kNoFile);
  ASSERT_NE(b, kNoFile);
  // Opening a second file halves the share to 4096.
  EXPECT_EQ(BufferedFile::ShareSize(), 4096u);
  EXPECT_EQ(BufferedFile::Write("first-", 1, 6, a), 6u);
  EXPECT_EQ(BufferedFile::Write("second-", 1, 7, b), 7u);
  // The third open shrinks shares to 2048 while a and b still hold unwritten bytes; the final file
  // contents show those bytes survive.
  FileSlot c = BufferedFile::Open(dir.File("c").c_str(), "wb");
  EXPECT_EQ(BufferedFile::ShareSize(), 2048u);
  EXPECT_EQ(BufferedFile::Write("more", 1, 4, a), 4u);
  EXPECT_EQ(BufferedFile::Write("more", 1, 4, b), 4u);
  // Close returns 0 for each file here, and afterwards no file is counted as open.
  for (FileSlot f : {a, b, c}) EXPECT_EQ(BufferedFile::Close(f), 0);
  EXPECT_EQ(BufferedFile::OpenCount(), 0);
  EXPECT_EQ(dir.Read("a"), "first-more");
  EXPECT_EQ(dir.Read("b"), "second-more");
}

TEST_F(BufferedFileTest, ShareSizeFollowsTheNumberOfOpenFiles) {
  // The share is 8192 divided by the open-file count rounded up to a power of two: three files get
  // 2048 like four, five to eight get 1024, nine to sixteen get 512.
  const size_t expected[] = {8192, 4096, 2048, 2048, 1024, 1024, 1024, 1024, 512, 512, 512, 512, 512, 512, 512, 512};
  for (int i = 0; i < BufferedFile::kMaxFiles; ++i) {
    ASSERT_NE(BufferedFile::Open(dir.File(std::to_string(i)).c_str(), "w"), kNoFile);
    EXPECT_EQ(BufferedFile::ShareSize(), expected[i]) << "files open: " << i + 1;
  }
  // With all sixteen slots taken a further open fails with kNoFile, and CloseAll returns how many
  // files it closed.
  EXPECT_EQ(BufferedFile::Open(dir.File("17th").c_str(), "w"), kNoFile);
  EXPECT_EQ(BufferedFile::CloseAll(), 16);
}

TEST_F(BufferedFileTest, TextModeTranslatesLineEnds) {
  // In text mode "r" the CR LF reads back as one LF, while binary "rb" keeps both bytes.
  dir.Write("crlf", "A\r\nB");
  FileSlot t = BufferedFile::Open(dir.File("crlf").c_str(), "r");
  EXPECT_EQ(ReadAll(t), "A\nB");
  BufferedFile::Close(t);
  FileSlot bin = BufferedFile::Open(dir.File("crlf").c_str(), "rb");
  EXPECT_EQ(ReadAll(bin), "A\r\nB");
  BufferedFile::Close(bin);

  FileSlot wt = BufferedFile::Open(dir.File("text").c_str(), "w");
  EXPECT_EQ(BufferedFile::PutChar('\n', wt), '\n');
  // PutText returns 0 here and Printf returns 3, the characters of "42\n" before translation,
  // although four bytes reach the file.
  EXPECT_EQ(BufferedFile::PutText("x\ny", wt), 0);
  EXPECT_EQ(BufferedFile::Printf(wt, "%d\n", 42), 3);
  BufferedFile::Close(wt);
  EXPECT_EQ(dir.Read("text"), "\r\nx\r\ny42\r\n");

  FileSlot wb = BufferedFile::Open(dir.File("bin").c_str(), "wb");
  BufferedFile::PutChar('\n', wb);
  BufferedFile::PutText("x\ny", wb);
  BufferedFile::Close(wb);
  // Binary mode writes LF untranslated.
  EXPECT_EQ(dir.Read("bin"), "\nx\ny");
}

TEST_F(BufferedFileTest, ReadLineKeepsAtMostSizeMinusTwoCharacters) {
  dir.Write("lines", "abcdefghijklmnopqrst\nshort\r\nlast");
  FileSlot f = BufferedFile::Open(dir.File("lines").c_str(), "r");
  char buffer[64];
  // With a size of 10 only eight characters are kept, two fewer than the size, and the rest of
  // that line waits for the next call.
  ASSERT_NE(BufferedFile::ReadLine(buffer, 10, f), nullptr);
  EXPECT_STREQ(buffer, "abcdefgh");
  ASSERT_NE(BufferedFile::ReadLine(buffer, sizeof buffer, f), nullptr);
  EXPECT_STREQ(buffer, "ijklmnopqrst\n");
  ASSERT_NE(BufferedFile::ReadLine(buffer, sizeof buffer, f), nullptr);
  // In text mode the CR LF after short arrives as a single LF.
  EXPECT_STREQ(buffer, "short\n");
  ASSERT_NE(BufferedFile::ReadLine(buffer, sizeof buffer, f), nullptr);
  // The last line has no line end and comes back as it is; the call after it returns nullptr.
  EXPECT_STREQ(buffer, "last");
  EXPECT_EQ(BufferedFile::ReadLine(buffer, sizeof buffer, f), nullptr);
  // A size of 1 leaves room only for the terminator, and the call returns the buffer with an empty
  // string even at the end of the file.
  EXPECT_EQ(BufferedFile::ReadLine(buffer, 1, f), buffer);
  EXPECT_STREQ(buffer, "");
  EXPECT_EQ(BufferedFile::AtEnd(f), 1);
}

TEST_F(BufferedFileTest, DirectionChangesNeedASeek) {
  FileSlot f = BufferedFile::Open(dir.File("rw").c_str(), "w+b");
  ASSERT_NE(f, kNoFile);
  EXPECT_EQ(BufferedFile::Write("hello world", 1, 11, f), 11u);
  char buffer[16] = {};
  // A read straight after a write is refused with 0 items until a seek.
  EXPECT_EQ(BufferedFile::Read(buffer, 1, 5, f), 0u) << "read while writes are pending";
  // Origin 0 counts from the start, so five items read from offset 6 give "world" and leave the
  // position at 11.
  EXPECT_EQ(BufferedFile::Seek(f, 6, 0), 0);
  EXPECT_EQ(BufferedFile::Read(buffer, 1, 5, f), 5u);
  EXPECT_EQ(std::string(buffer, 5), "world");
  EXPECT_EQ(BufferedFile::Tell(f), 11);
  EXPECT_EQ(BufferedFile::Seek(f, 0, 0), 0);
  EXPECT_EQ(BufferedFile::Read(buffer, 1, 2, f), 2u);
  // After a read the file holds read-ahead, and writing is refused until a seek.
  EXPECT_EQ(BufferedFile::Write("xx", 1, 2, f), 0u) << "write while read-ahead is held";
  // A seek of 0 from the current position (origin 1) drops the read-ahead and reports position 2
  // rather than the end of what was read ahead, so "LL" overwrites bytes 2 and 3.
  EXPECT_EQ(BufferedFile::Seek(f, 0, 1), 0);
  EXPECT_EQ(BufferedFile::Tell(f), 2) << "current-relative seek corrects for the read-ahead";
  EXPECT_EQ(BufferedFile::Write("LL", 1, 2, f), 2u);
  BufferedFile::Close(f);
  EXPECT_EQ(dir.Read("rw"), "heLLo world");
}

TEST_F(BufferedFileTest, LargeTransfersBypassTheShareAndKeepOrder) {
  // 20000 bytes exceed the 8192-byte share of a single open file, and the repeating alphabet lets
  // the comparison catch reordered bytes.
  std::string big(20000, 'x');
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>('a' + i % 26);
  FileSlot w = BufferedFile::Open(dir.File("big").c_str(), "wb");
  // The one-byte writes before and after the large one must land in order around it.
  EXPECT_EQ(BufferedFile::Write("<", 1, 1, w), 1u);
  EXPECT_EQ(BufferedFile::Write(big.data(), 1, big.size(), w), big.size());
  EXPECT_EQ(BufferedFile::Write(">", 1, 1, w), 1u);
  BufferedFile::Close(w);
  EXPECT_EQ(dir.Read("big"), "<" + big + ">");

  FileSlot r = BufferedFile::Open(dir.File("big").c_str(), "rb");
  std::string back(big.size() + 2, 0);
  EXPECT_EQ(BufferedFile::Read(back.data(), 1, 1, r), 1u);
  // The large read follows a one-byte read, so it must continue exactly after that first byte.
  EXPECT_EQ(BufferedFile::Read(back.data() + 1, 1, big.size() + 1, r), big.size() + 1);
  EXPECT_EQ(back, "<" + big + ">");
  BufferedFile::Close(r);
}

TEST_F(BufferedFileTest, PushBackAndAppendMode) {
  dir.Write("p", "xy");
  FileSlot f = BufferedFile::Open(dir.File("p").c_str(), "rb");
  EXPECT_EQ(BufferedFile::GetChar(f), 'x');
  // Pushing back -1 is rejected and returns -1.
  EXPECT_EQ(BufferedFile::UngetChar(-1, f), -1);
  EXPECT_EQ(BufferedFile::UngetChar('x', f), 'x');
  // The pushed-back character moves the reported position back to 0, and it is read again first.
  EXPECT_EQ(BufferedFile::Tell(f), 0);
  EXPECT_EQ(BufferedFile::GetChar(f), 'x');
  EXPECT_EQ(BufferedFile::GetChar(f), 'y');
  EXPECT_EQ(BufferedFile::GetChar(f), -1);
  BufferedFile::Close(f);

  // Append mode "ab" adds after the existing content.
  FileSlot a = BufferedFile::Open(dir.File("p").c_str(), "ab");
  BufferedFile::PutText("z", a);
  BufferedFile::Close(a);
  EXPECT_EQ(dir.Read("p"), "xyz");
  EXPECT_EQ(BufferedFile::Open(dir.File("missing").c_str(), "r"), kNoFile);
  // An unknown mode fails the same way as a missing file.
  EXPECT_EQ(BufferedFile::Open(dir.File("p").c_str(), "q"), kNoFile);
}

TEST_F(BufferedFileTest, DamagedGuardShowsTheOverflowBoxAndCompletes) {
  UiCapture ui;
  FileSlot f = BufferedFile::Open(dir.File("g").c_str(), "wb");
  BufferedFile::DamageGuardForTest(5);
  // After the guard is damaged, the write still completes and reports both items.
  EXPECT_EQ(BufferedFile::Write("ab", 1, 2, f), 2u);
  // Exactly one message box appears, with the text and caption checked below.
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text, "TAV File buffer overflow");
  EXPECT_EQ(ui.boxes[0].caption, "MEMORY ERROR");
  // The guards are restored before Close, and the file still receives both bytes.
  BufferedFile::RepairGuardsForTest();
  BufferedFile::Close(f);
  EXPECT_EQ(dir.Read("g"), "ab");
}

}  // namespace
}  // namespace varo
