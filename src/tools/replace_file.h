// A file that replaces another only once it is complete: the text goes to a temporary file in the
// same folder (created owner-only with O_EXCL, so no other file is followed or reused), every
// write, the flush to disk and the close are checked, and only then is the temporary renamed over
// the final name. Any failure leaves the file that was there untouched and removes the temporary.
//
// The finished file keeps the permissions of the file it replaces; a new file gets the ones an
// ordinary creation would give (0666 less the process's umask). A symbolic link stays a link (the
// file it points to is replaced), and a name that is a device or a pipe (/dev/stdout) is written
// in place, as there is nothing there to keep.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace varo {

class ReplacementFile {
 public:
  ReplacementFile() = default;
  ~ReplacementFile();  // an open file that was not committed is discarded
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;

  // Creates the temporary beside `path`. False with Problem() set when it cannot be created.
  [[nodiscard]] bool Open(const std::string& path);
  bool IsOpen() const { return file_ != nullptr; }

  // Appends text; false (and every later call false) once a write failed. A writer may go on and
  // look only at Commit, which fails then too.
  bool Write(std::string_view text);
  bool Ok() const { return file_ != nullptr && problem_.empty(); }

  // Flushes, syncs and closes the temporary (each checked), then renames it over the final name.
  // False with Problem() set when any step failed; the final name then still holds what it held.
  [[nodiscard]] bool Commit();
  // Closes and removes the temporary; the final name is not touched.
  void Discard();

  // Why the file could not be written: "Could not write the file NAME: <system's reason>".
  const std::string& Problem() const { return problem_; }
  const std::string& Path() const { return path_; }

 private:
  bool Fail(const char* what, int error);

  std::FILE* file_ = nullptr;
  bool direct_ = false;  // a device or pipe, written in place
  std::string path_, final_, temporary_, problem_;
};

}  // namespace varo
