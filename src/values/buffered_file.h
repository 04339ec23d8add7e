// BufferedFile: the program's own buffered streams over POSIX file descriptors.
//
// At most 16 files are open at once. They share one 8192-byte buffer, divided into equal shares by
// the number of open files (1: 8192, 2: 4096, 3-4: 2048, 5-8: 1024, 9-16: 512) and re-divided on
// every open and close after all files were flushed, so no buffered data is lost. A share holds
// either read-ahead bytes or pending written bytes, never both: switch direction with a seek.
// Files opened without "b" in their mode are text files: carriage returns are dropped on input and
// a line feed is written as carriage return + line feed.
//
// Guard bytes around the shared buffer are checked after every read, write and seek; damage shows
// "TAV File buffer overflow" (caption "MEMORY ERROR") and the operation completes as it would have.
//
// A file is identified by its slot number. All functions are for the user-interface thread only.
#pragma once

#include <cstddef>
#include <cstdint>

namespace varo {

using FileSlot = int;
inline constexpr FileSlot kNoFile = -1;

class BufferedFile {
 public:
  static constexpr int kMaxFiles = 16;
  static constexpr size_t kBufferSize = 8192;
  static constexpr size_t kFormatBufferSize = 8000;

  // Opens `name` with a classic stream mode ("r", "w", "a", "r+", "w+", "a+", each optionally with
  // "b"). Returns the slot, or kNoFile for a 17th file, an unknown mode or a platform failure.
  static FileSlot Open(const char* name, const char* mode);
  // Reads size*count bytes; returns the number of bytes delivered (0 while writes are pending).
  static size_t Read(void* destination, size_t size, size_t count, FileSlot file);
  // Writes size*count bytes; returns the number written, 0 on a short write or while read-ahead
  // bytes are held.
  static size_t Write(const void* source, size_t size, size_t count, FileSlot file);
  // origin: 0 start, 1 current, 2 end. Returns 0 on success.
  static int Seek(FileSlot file, int64_t offset, int origin);
  static int64_t Tell(FileSlot file);
  // The next character (0..255), or -1 at end or on error.
  static int GetChar(FileSlot file);
  // Pushes a character back; returns it, or -1 when it is -1.
  static int UngetChar(int c, FileSlot file);
  // 1 when no further character can be read, else 0.
  static int AtEnd(FileSlot file);
  // Reads a line of at most size-2 characters, line feed included; returns buffer or nullptr when
  // nothing was read.
  static char* ReadLine(char* buffer, int size, FileSlot file);
  static int PutChar(int c, FileSlot file);
  // 0, or -1 on a short write.
  static int PutText(const char* text, FileSlot file);
  // Formats at most 7999 characters and writes them; returns the count written, or -1.
  static int Printf(FileSlot file, const char* format, ...) __attribute__((format(printf, 2, 3)));
  // The descriptor, after pending data was written; -1 for a slot that is not open.
  static int Handle(FileSlot file);
  static int Close(FileSlot file);
  // Number of files closed, or -1 when a close failed.
  static int CloseAll();

  // Introspection for tests and diagnostics.
  static int OpenCount();
  static size_t ShareSize();
  // Test hook: overwrites a guard byte (0..3 before the buffer, 4..7 after it).
  static void DamageGuardForTest(int index);
  static void RepairGuardsForTest();
};

// Closes its file when it goes out of scope.
class BufferedFileCloser {
 public:
  explicit BufferedFileCloser(FileSlot file) : file_(file) {}
  ~BufferedFileCloser() {
    if (file_ != kNoFile) BufferedFile::Close(file_);
  }
  BufferedFileCloser(const BufferedFileCloser&) = delete;
  BufferedFileCloser& operator=(const BufferedFileCloser&) = delete;
  FileSlot get() const { return file_; }
  // Closes now and returns the result of the close.
  int Close() {
    FileSlot f = file_;
    file_ = kNoFile;
    return f == kNoFile ? 0 : BufferedFile::Close(f);
  }

 private:
  FileSlot file_;
};

}  // namespace varo
