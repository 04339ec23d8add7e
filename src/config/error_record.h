// Process-wide error records: a code and a composed message of at most 1023 characters.
//
// Each subsystem keeps one (the expression language's, the record engine's, the record lists'); the
// forms and the error summary show them. The message is the table text for the code, ": ", and the
// detail; code 0 empties it; a code missing from the table reads "Unknown error message". Table
// texts that already end in ": " therefore show the colon twice, which callers rely on.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace varo {

struct ErrorText {
  int code;
  const char* text;
};

class ErrorRecord {
 public:
  static constexpr size_t kMaxText = 1023;

  // `detailOnlyCode`, when not 0, is a code whose message is the detail alone.
  explicit ErrorRecord(std::span<const ErrorText> table, int detailOnlyCode = 0)
      : table_(table), detailOnlyCode_(detailOnlyCode) {}

  void Set(int code, std::string_view detail = {});
  void Clear() { Set(0); }
  // Puts back a code with the message it was composed with (a failure reported after later steps
  // that reused the record); the text is cut to kMaxText.
  void Restore(int code, std::string_view composedText);
  int code() const { return code_; }
  const std::string& text() const { return text_; }
  // The table text of a code, or nullptr.
  const char* TableText(int code) const;

 private:
  std::span<const ErrorText> table_;
  int detailOnlyCode_;
  int code_ = 0;
  std::string text_;
};

}  // namespace varo
