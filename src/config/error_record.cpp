// Composition of error messages from a code table and a detail.
#include "config/error_record.h"

#include <algorithm>

namespace varo {

const char* ErrorRecord::TableText(int code) const {
  for (const ErrorText& e : table_) {
    if (e.code == code) return e.text;
  }
  return nullptr;
}

void ErrorRecord::Set(int code, std::string_view detail) {
  code_ = code;
  text_.clear();
  if (code == 0) return;
  detail = detail.substr(0, std::min(detail.size(), kMaxText));
  if (detailOnlyCode_ != 0 && code == detailOnlyCode_) {
    text_.assign(detail);
    return;
  }
  const char* table = TableText(code);
  if (!table) {
    text_ = "Unknown error message";
    return;
  }
  // The table text is cut so that it, the separator and the detail fit.
  const size_t room = kMaxText - detail.size();
  std::string_view head(table);
  const size_t separator = room >= 2 ? 2 : room;
  head = head.substr(0, std::min(head.size(), room - separator));
  text_.reserve(head.size() + separator + detail.size());
  text_.append(head);
  text_.append(": ", separator);
  text_.append(detail);
}

void ErrorRecord::Restore(int code, std::string_view composedText) {
  code_ = code;
  text_.assign(composedText.substr(0, std::min(composedText.size(), kMaxText)));
}

}  // namespace varo
