// The statement log, written through the program's buffered files.
#include "db/spy_log.h"

#include <sql.h>
#include <sqlext.h>

#include <cstdarg>
#include <cstdio>

#include "config/ui_hooks.h"
#include "values/buffered_file.h"
#include "values/scratch_string.h"

namespace varo {

bool SqlSpyOn = false;

int SqlSpyLog(const char* format, ...) {
  // A scratch buffer per call rather than one kept for the whole run: a buffer kept past the end of
  // the run would dangle once the pool frees its buffers.
  ScratchString text;
  va_list args;
  va_start(args, format);
  int length = std::vsnprintf(text.data(), ScratchString::capacity(), format, args);
  va_end(args);
  if (length < 0) {
    text.data()[0] = 0;
    length = 0;
  }
  FileSlot file = BufferedFile::Open(kSqlSpyLogName, "a");
  if (file == kNoFile) {
    ShowMessageBox("Could not SQLSPY.LOG file", "DEZEVO Spy", mb::kIconStop);
    return length;
  }
  BufferedFileCloser closer(file);
  BufferedFile::PutText(text.c_str(), file);
  return length;
}

}  // namespace varo
