// Buffered file streams sharing one guarded buffer. See buffered_file.h for the contract.
//
// Contents: slot table and shares · guard check · open/close · read/write · seek/tell ·
// character and line operations.
#include "values/buffered_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>

#include "config/ui_hooks.h"

namespace varo {
namespace {

// A slot whose mode is kFree is unused; every public operation treats its number as not open.
enum Mode { kFree = 0, kBinary = 1, kText = 2 };

// A share holds either read-ahead bytes (readPos, readAhead) or pending bytes, never both: Read
// refuses while pending > 0 and Write refuses while readAhead > 0.
struct Slot {
  int handle = -1;
  Mode mode = kFree;
  // The one-character push-back of UngetChar; lastChar also keeps the last character GetChar or
  // ReadLine delivered.
  bool pushed = false;
  int lastChar = -1;
  size_t offset = 0;     // start of the share in the data area
  size_t readPos = 0;    // next read-ahead byte within the share
  size_t readAhead = 0;  // read-ahead bytes still available
  size_t pending = 0;    // written bytes not yet sent to the descriptor
};

// Four guard bytes sit on each side of the kBufferSize data area.
constexpr size_t kGuard = 4;

// There is one process-wide State; Redivide keeps openCount and shareSize current.
struct State {
  Slot slots[BufferedFile::kMaxFiles];
  int openCount = 0;
  size_t shareSize = 0;
  std::unique_ptr<unsigned char[]> buffer;  // "ABCD", data, "WXYZ"
  // Printf allocates this on first use and keeps it.
  std::unique_ptr<char[]> formatBuffer;
};

State& S() {
  static State state;
  return state;
}

// Only open slots reach this, and Open calls EnsureBuffer before any slot stops being free, so the
// buffer exists by then.
unsigned char* Data() { return S().buffer.get() + kGuard; }

// The buffer is allocated once and stays allocated after every file is closed.
void EnsureBuffer() {
  State& s = S();
  if (s.buffer) return;
  s.buffer = std::make_unique<unsigned char[]>(BufferedFile::kBufferSize + 2 * kGuard);
  std::memcpy(s.buffer.get(), "ABCD", kGuard);
  std::memcpy(s.buffer.get() + kGuard + BufferedFile::kBufferSize, "WXYZ", kGuard);
}

// Before the first open this returns silently. Damage only shows the message; nothing restores the
// guards, so every later check reports again.
void CheckGuards() {
  const unsigned char* b = S().buffer.get();
  if (!b) return;
  if (std::memcmp(b, "ABCD", kGuard) != 0 || std::memcmp(b + kGuard + BufferedFile::kBufferSize, "WXYZ", kGuard) != 0) {
    ShowMessageBox("TAV File buffer overflow", "MEMORY ERROR", mb::kOk | mb::kIconStop | mb::kSystemModal);
  }
}

// Share times count never exceeds kBufferSize: 1×8192, 2×4096, 4×2048, 8×1024, 16×512. With 3
// files each share is 2048 and 6144 bytes are used.
size_t ShareFor(int openFiles) {
  if (openFiles <= 0) return 0;
  if (openFiles == 1) return 8192;
  if (openFiles == 2) return 4096;
  if (openFiles <= 4) return 2048;
  if (openFiles <= 8) return 1024;
  return 512;
}

// Every public operation starts here: an out-of-range or free slot number gives nullptr.
Slot* OpenSlot(FileSlot file) {
  if (file < 0 || file >= BufferedFile::kMaxFiles) return nullptr;
  Slot& slot = S().slots[file];
  return slot.mode == kFree ? nullptr : &slot;
}

// Re-divides the buffer among the open slots. Callers flushed every file first.
void Redivide() {
  // Shares are laid out in slot order. With slots 0, 3 and 5 open, the share is 2048 and the
  // offsets are 0, 2048 and 4096.
  State& s = S();
  int count = 0;
  for (const Slot& slot : s.slots) count += slot.mode != kFree ? 1 : 0;
  s.openCount = count;
  s.shareSize = ShareFor(count);
  size_t next = 0;
  for (Slot& slot : s.slots) {
    if (slot.mode == kFree) continue;
    slot.offset = next;
    // Zeroing the counters drops buffered bytes. That is why every caller runs FlushAll first,
    // which writes pending bytes and moves each descriptor back over its read-ahead.
    slot.readPos = slot.readAhead = slot.pending = 0;
    next += s.shareSize;
  }
}

// Writes all of `n` bytes; returns the number written (less than n on failure).
size_t WriteAll(int fd, const unsigned char* p, size_t n) {
  // EINTR retries. A zero-byte write or any other error ends the loop with a short count.
  size_t done = 0;
  while (done < n) {
    ssize_t w = ::write(fd, p + done, n - done);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) break;
    done += static_cast<size_t>(w);
  }
  return done;
}

// A short count means end of file or an error; EINTR retries.
size_t ReadAll(int fd, unsigned char* p, size_t n) {
  size_t done = 0;
  while (done < n) {
    ssize_t r = ::read(fd, p + done, n - done);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    done += static_cast<size_t>(r);
  }
  return done;
}

// Drops read-ahead (correcting a current-relative offset) or writes pending bytes, then seeks.
// Leaves a pushed-back character alone; that is the caller's business.
int SeekSlot(Slot& slot, int64_t offset, int origin) {
  // The descriptor is ahead of the stream by readAhead bytes. After 100 bytes were read from the
  // descriptor and 30 delivered, readAhead is 70, so Seek(+10, current) becomes lseek(-60,
  // SEEK_CUR), which lands on 40 = 30 + 10.
  if (slot.readAhead > 0) {
    if (origin == 1) offset -= static_cast<int64_t>(slot.readAhead);
    slot.readAhead = slot.readPos = 0;
  } else if (slot.pending > 0) {
    size_t n = slot.pending;
    // pending is zeroed before the write, so bytes are not retried after a failed write. The seek
    // is then skipped and -1 returned.
    slot.pending = 0;
    if (WriteAll(slot.handle, Data() + slot.offset, n) != n) return -1;
  }
  // An origin outside 0..2 returns -1 only after the buffer was already dropped or written.
  int whence = origin == 0 ? SEEK_SET : origin == 1 ? SEEK_CUR : origin == 2 ? SEEK_END : -1;
  if (whence < 0) return -1;
  return ::lseek(slot.handle, static_cast<off_t>(offset), whence) < 0 ? -1 : 0;
}

// A zero seek from the current position on every open slot makes each descriptor match its stream
// position. A failure does not stop the loop over the remaining slots.
int FlushAll() {
  int result = 0;
  for (Slot& slot : S().slots) {
    if (slot.mode != kFree && SeekSlot(slot, 0, 1) != 0) result = -1;
  }
  return result;
}

// Goes through Read, so single bytes also come from the share; -1 at end or on error.
int ReadByte(FileSlot file) {
  unsigned char c;
  return BufferedFile::Read(&c, 1, 1, file) == 1 ? c : -1;
}

}  // namespace

// The lowest free slot is taken. All files are flushed before the descriptor is opened, because
// Redivide will move every share.
FileSlot BufferedFile::Open(const char* name, const char* mode) {
  if (!name || !mode || !*mode) return kNoFile;
  State& s = S();
  FileSlot free = kNoFile;
  for (int i = 0; i < kMaxFiles; ++i) {
    if (s.slots[i].mode == kFree) {
      free = i;
      break;
    }
  }
  if (free == kNoFile) return kNoFile;
  if (FlushAll() != 0) return kNoFile;

  // Only the first character selects the access; '+' and 'b' count anywhere in the mode.
  const bool plus = std::strchr(mode, '+') != nullptr;
  const char first = mode[0];
  int flags;
  switch (first) {
    case 'r':
    case 'R': flags = plus ? O_RDWR : O_RDONLY; break;
    case 'w':
    case 'W': flags = (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC; break;
    case 'a':
    // Append uses no O_APPEND: the file is only positioned at its end once, after opening, so a
    // later Seek can write inside it.
    case 'A': flags = (plus ? O_RDWR : O_WRONLY) | O_CREAT; break;
    default: return kNoFile;
  }
  // 0666 is reduced by the process umask.
  int fd = ::open(name, flags | O_CLOEXEC, 0666);
  if (fd < 0) return kNoFile;

  EnsureBuffer();
  Slot& slot = s.slots[free];
  slot = Slot{};
  slot.handle = fd;
  slot.mode = (std::strchr(mode, 'b') || std::strchr(mode, 'B')) ? kBinary : kText;
  Redivide();
  if (first == 'a' || first == 'A') ::lseek(fd, 0, SEEK_END);
  return free;
}

int BufferedFile::Close(FileSlot file) {
  Slot* slot = OpenSlot(file);
  if (!slot) return -1;
  // All files are flushed, not just this one, because Redivide resets every share. The slot is
  // freed even when the flush or the close fails.
  int result = FlushAll();
  if (::close(slot->handle) != 0) result = -1;
  *slot = Slot{};
  Redivide();
  return result;
}

// A failed close still counts, and the slot is still freed.
int BufferedFile::CloseAll() {
  int closed = 0;
  bool failed = false;
  for (int i = 0; i < kMaxFiles; ++i) {
    if (S().slots[i].mode == kFree) continue;
    if (Close(i) != 0) failed = true;
    ++closed;
  }
  return failed ? -1 : closed;
}

// Three paths: a small request served from read-ahead; a small request that refills the whole
// share; a request of at least a share copies the read-ahead and reads the rest straight into
// destination. With share 512, readAhead 10 and n 100: 10 bytes are copied, up to 512 are read, 90
// are taken, readPos becomes 90 and readAhead 422.
size_t BufferedFile::Read(void* destination, size_t size, size_t count, FileSlot file) {
  Slot* slot = OpenSlot(file);
  if (!slot) return 0;
  const size_t n = size * count;
  if (n == 0 || slot->pending > 0) return 0;
  auto* out = static_cast<unsigned char*>(destination);
  const size_t share = S().shareSize;
  unsigned char* base = Data() + slot->offset;
  size_t delivered;
  if (n < share) {
    if (slot->readAhead >= n) {
      std::memcpy(out, base + slot->readPos, n);
      slot->readPos += n;
      slot->readAhead -= n;
      delivered = n;
    } else {
      size_t first = slot->readAhead;
      std::memmove(out, base + slot->readPos, first);
      // The refill starts at the share's beginning; the old read-ahead was already copied out.
      size_t got = ReadAll(slot->handle, base, share);
      size_t take = std::min(n - first, got);
      std::memcpy(out + first, base, take);
      slot->readPos = take;
      slot->readAhead = got - take;
      delivered = first + take;
    }
  } else {
    size_t first = slot->readAhead;
    std::memmove(out, base + slot->readPos, first);
    slot->readAhead = slot->readPos = 0;
    delivered = first + ReadAll(slot->handle, out + first, n - first);
  }
  CheckGuards();
  return delivered;
}

// A small write that overflows the share fills it, writes the full share and keeps the rest. With
// share 512, pending 500 and n 20: 12 bytes fill the share, 512 are written and 8 stay pending. A
// buffered write reports all n bytes.
size_t BufferedFile::Write(const void* source, size_t size, size_t count, FileSlot file) {
  Slot* slot = OpenSlot(file);
  if (!slot) return 0;
  const size_t n = size * count;
  if (n == 0 || slot->readAhead > 0) return 0;
  const auto* in = static_cast<const unsigned char*>(source);
  const size_t share = S().shareSize;
  unsigned char* base = Data() + slot->offset;
  size_t result = n;
  if (n < share) {
    if (slot->pending + n <= share) {
      std::memcpy(base + slot->pending, in, n);
      slot->pending += n;
    } else {
      size_t fill = share - slot->pending;
      std::memcpy(base + slot->pending, in, fill);
      slot->pending = 0;
      if (WriteAll(slot->handle, base, share) != share) {
        // After a failed share write, pending is 0 and the remainder is not buffered.
        result = 0;
      } else {
        std::memcpy(base, in + fill, n - fill);
        slot->pending = n - fill;
      }
    }
  } else {
    // For a large write, earlier pending bytes go out first so the file keeps their order.
    size_t pend = slot->pending;
    slot->pending = 0;
    if (pend > 0 && WriteAll(slot->handle, base, pend) != pend) {
      result = 0;
    } else {
      result = WriteAll(slot->handle, in, n);
    }
  }
  CheckGuards();
  return result;
}

int BufferedFile::Seek(FileSlot file, int64_t offset, int origin) {
  Slot* slot = OpenSlot(file);
  if (!slot) return -1;
  int result = SeekSlot(*slot, offset, origin);
  // A pushed-back character belongs to the old position.
  if (!(origin == 1 && offset == 0)) slot->pushed = false;
  CheckGuards();
  return result;
}

int64_t BufferedFile::Tell(FileSlot file) {
  Slot* slot = OpenSlot(file);
  if (!slot) return -1;
  // Syncing drops the read-ahead, so the next Read goes to the descriptor again.
  if (SeekSlot(*slot, 0, 1) != 0) return -1;
  CheckGuards();
  off_t pos = ::lseek(slot->handle, 0, SEEK_CUR);
  if (pos < 0) return -1;
  // Only binary mode counts a pushed-back character; text mode reports the descriptor position
  // unadjusted.
  if (slot->mode == kBinary && slot->pushed) --pos;
  return pos;
}

int BufferedFile::GetChar(FileSlot file) {
  Slot* slot = OpenSlot(file);
  if (!slot) return -1;
  if (slot->pushed) {
    slot->pushed = false;
    return slot->lastChar;
  }
  int c;
  // Text mode skips carriage returns (13), any number of them in a row.
  do { c = ReadByte(file); } while (c == 13 && slot->mode == kText);
  if (c != -1) slot->lastChar = c;
  return c;
}

int BufferedFile::UngetChar(int c, FileSlot file) {
  Slot* slot = OpenSlot(file);
  // There is only one push-back: a second UngetChar replaces the first. The stored byte is masked
  // to 0..255, but c is returned as given.
  if (!slot || c == -1) return -1;
  slot->lastChar = c & 0xFF;
  slot->pushed = true;
  return c;
}

// Peeks one character and pushes it back, so nothing is consumed; a following non-zero Seek drops
// that push-back.
int BufferedFile::AtEnd(FileSlot file) {
  int c = GetChar(file);
  if (c == -1) return 1;
  UngetChar(c, file);
  return 0;
}

char* BufferedFile::ReadLine(char* buffer, int size, FileSlot file) {
  Slot* slot = OpenSlot(file);
  if (!slot || !buffer || size <= 0) return nullptr;
  // A buffer of one byte gets an empty string and is returned, not nullptr.
  if (size == 1) {
    buffer[0] = 0;
    return buffer;
  }
  int stored = 0;
  if (slot->pushed) {
    buffer[stored++] = static_cast<char>(slot->lastChar);
    slot->pushed = false;
  }
  // At most size-2 characters are stored before the terminator. For size 10 that is 8 characters,
  // and one byte of the buffer stays unused. A pushed-back character counts among them.
  while (stored < size - 2) {
    int c = ReadByte(file);
    if (c == -1) break;
    if (c == 13 && slot->mode == kText) continue;
    buffer[stored++] = static_cast<char>(c);
    // The line feed is stored and ends the line.
    if (c == 10) break;
  }
  buffer[stored] = 0;
  if (stored > 0) {
    slot->lastChar = static_cast<unsigned char>(buffer[stored - 1]);
    return buffer;
  }
  // Nothing read gives nullptr and clears lastChar.
  slot->lastChar = -1;
  return nullptr;
}

int BufferedFile::PutChar(int c, FileSlot file) {
  Slot* slot = OpenSlot(file);
  if (!slot) return -1;
  unsigned char byte = static_cast<unsigned char>(c);
  // In text mode a line feed is preceded by a carriage return. The result is the byte as 0..255.
  if (byte == 10 && slot->mode == kText) {
    unsigned char cr = 13;
    if (Write(&cr, 1, 1, file) != 1) return -1;
  }
  return Write(&byte, 1, 1, file) == 1 ? byte : -1;
}

int BufferedFile::PutText(const char* text, FileSlot file) {
  Slot* slot = OpenSlot(file);
  if (!slot || !text) return -1;
  if (slot->mode == kBinary) {
    size_t n = std::strlen(text);
    // An empty string succeeds without writing.
    return n == 0 || Write(text, 1, n, file) == n ? 0 : -1;
  }
  // Text mode: write runs between line feeds, each line feed as CR LF.
  const char* p = text;
  while (*p) {
    const char* lf = std::strchr(p, '\n');
    size_t run = lf ? static_cast<size_t>(lf - p) : std::strlen(p);
    if (run > 0 && Write(p, 1, run, file) != run) return -1;
    if (!lf) break;
    if (Write("\r\n", 1, 2, file) != 2) return -1;
    p = lf + 1;
  }
  return 0;
}

int BufferedFile::Printf(FileSlot file, const char* format, ...) {
  State& s = S();
  if (!s.formatBuffer) s.formatBuffer = std::make_unique<char[]>(kFormatBufferSize);
  va_list args;
  va_start(args, format);
  int n = std::vsnprintf(s.formatBuffer.get(), kFormatBufferSize, format, args);
  va_end(args);
  // Text longer than 7999 characters is cut off. The result is the length of the text actually
  // written, not vsnprintf's count, and it leaves out the carriage returns text mode adds.
  if (n < 0) return -1;
  if (PutText(s.formatBuffer.get(), file) != 0) return -1;
  return static_cast<int>(std::strlen(s.formatBuffer.get()));
}

int BufferedFile::Handle(FileSlot file) {
  Slot* slot = OpenSlot(file);
  if (!slot) return -1;
  // Pending bytes are written so that direct writes on the descriptor land after them; a failure
  // is ignored. Read-ahead stays, so the descriptor may be ahead of the stream position.
  if (slot->pending > 0) SeekSlot(*slot, 0, 1);
  return slot->handle;
}

int BufferedFile::OpenCount() { return S().openCount; }
size_t BufferedFile::ShareSize() { return S().shareSize; }

void BufferedFile::DamageGuardForTest(int index) {
  EnsureBuffer();
  // Indexes 0..3 address the leading guard, 4..7 the trailing one.
  size_t at = index < 4 ? static_cast<size_t>(index) : kGuard + kBufferSize + (index - 4);
  S().buffer[at] = '!';
}

// Restores both guards; nothing else does.
void BufferedFile::RepairGuardsForTest() {
  EnsureBuffer();
  std::memcpy(S().buffer.get(), "ABCD", kGuard);
  std::memcpy(S().buffer.get() + kGuard + kBufferSize, "WXYZ", kGuard);
}

}  // namespace varo
