// Diagnostic records, lost-connection states and password masking.
#include "db/diagnostics.h"

#include <sql.h>
#include <sqlext.h>

#include <sqlext.h>

#include <cctype>
#include <cstring>

namespace varo {

// Clears all three outputs first, so a caller sees empty text whether the handle is null or the
// driver has no record.
void ReadDiagnosticRecord(SQLSMALLINT handleType, SQLHANDLE handle, char state[6], int32_t* nativeError, char* message,
                          int messageSize) {
  state[0] = 0;
  *nativeError = 0;
  message[0] = 0;
  if (handle == SQL_NULL_HANDLE) return;
  SQLCHAR sqlState[6] = {};
  SQLINTEGER native = 0;
  SQLSMALLINT length = 0;
  // The message goes straight into the caller's buffer, so a failed read may leave partial text
  // there; that is why it is emptied again below.
  SQLRETURN rc = SQLGetDiagRec(handleType, handle, 1, sqlState, &native, reinterpret_cast<SQLCHAR*>(message),
                               static_cast<SQLSMALLINT>(messageSize), &length);
  if (rc != SQL_SUCCESS && rc != SQL_SUCCESS_WITH_INFO) {
    message[0] = 0;
    return;
  }
  std::memcpy(state, sqlState, 6);
  state[5] = 0;
  *nativeError = native;
  // Forces a terminator in the last byte, so a message that filled the buffer still ends within
  // it.
  message[messageSize - 1] = 0;
}

bool IsConnectionLostState(const char* sqlState) {
  if (!sqlState || !sqlState[0]) return false;
  // Any state of class 08 counts; for example "08S01" is true without a table entry.
  if (sqlState[0] == '0' && sqlState[1] == '8') return true;
  return std::strcmp(sqlState, "57P01") == 0 || std::strcmp(sqlState, "57P02") == 0 ||
         std::strcmp(sqlState, "57P03") == 0;
}

namespace {

// Surrounding blanks are ignored and letters compared upper-cased, so " pwd " matches.
bool IsPasswordKey(std::string_view key) {
  while (!key.empty() && std::isspace(static_cast<unsigned char>(key.front()))) key.remove_prefix(1);
  while (!key.empty() && std::isspace(static_cast<unsigned char>(key.back()))) key.remove_suffix(1);
  auto equals = [&](std::string_view name) {
    if (key.size() != name.size()) return false;
    for (size_t i = 0; i < key.size(); ++i) {
      if (std::toupper(static_cast<unsigned char>(key[i])) != name[i]) return false;
    }
    return true;
  };
  return equals("PWD") || equals("PASSWORD");
}

}  // namespace

std::string MaskConnectionString(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    size_t eq = text.find('=', i);
    size_t semi = text.find(';', i);
    // A part with no "=" before the next ";", such as "Trusted;", is copied unchanged.
    if (eq == std::string_view::npos || (semi != std::string_view::npos && semi < eq)) {
      // A part without a value: copy up to and including the separator.
      size_t end = semi == std::string_view::npos ? text.size() : semi + 1;
      out.append(text.substr(i, end - i));
      i = end;
      continue;
    }
    std::string_view key = text.substr(i, eq - i);
    out.append(text.substr(i, eq + 1 - i));
    size_t v = eq + 1;
    size_t end;
    // Example: "PWD={a;}}b};X=1" skips the doubled "}}", stops after the final "}", and yields
    // "PWD=****;X=1".
    if (v < text.size() && text[v] == '{') {
      // A braced value ends at the first "}" that is not doubled.
      end = v + 1;
      while (end < text.size()) {
        if (text[end] == '}') {
          if (end + 1 < text.size() && text[end + 1] == '}') {
            end += 2;
            continue;
          }
          ++end;
          break;
        }
        ++end;
      }
      // Text after the closing brace, up to the next ";", still counts as the value and is masked
      // with it.
      size_t s = text.find(';', end);
      end = s == std::string_view::npos ? text.size() : s;
    } else {
      size_t s = text.find(';', v);
      end = s == std::string_view::npos ? text.size() : s;
    }
    if (IsPasswordKey(key)) {
      out.append("****");
    } else {
      out.append(text.substr(v, end - v));
    }
    i = end;
    // A trailing ";" in the input is kept in the output.
    if (i < text.size()) {
      out.push_back(';');
      ++i;
    }
  }
  return out;
}

}  // namespace varo
