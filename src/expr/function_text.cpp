// Text functions: ASCII, CHAR, CONCAT, INSERT, LEFT, RIGHT, LTRIM, RTRIM, LENGTH, LOCATE, LCASE,
// UCASE, REPEAT, REPLACE, SUBSTRING, STR, FORMATSTRING. Results never exceed 8191 characters.
#include <algorithm>
#include <cstdio>

#include "expr/evaluator.h"
#include "expr/functions.h"
#include "expr/symbols.h"

namespace varo {
namespace {

// The cap on any text result, taken from TExprValue::kMaxText; every growing loop in this file
// checks against it.
constexpr size_t kMax = TExprValue::kMaxText;

// The whitespace that LTRIM and RTRIM remove: space, tab, carriage return and newline only.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// REPLACE: replaces occurrences of `from` until none is left, searching again from the start after
// each replacement. When the replacement itself holds the searched text (or that text is empty) a
// restart would never end, so the search then goes on after the inserted text instead.
std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
  // An empty search text would match at every position, so the text comes back unchanged.
  if (from.empty()) return text;
  const bool continueAfter = to.find(from) != std::string::npos;
  size_t start = 0;
  // Each round either shrinks or grows the text; the length cap ends growth, the round cap ends
  // any rewriting that would cycle.
  for (size_t rounds = 0; rounds < 1000000; ++rounds) {
    // Without continueAfter, each search starts again from 0, so a replacement can create a new
    // match. REPLACE("aab", "ab", "b") gives "ab" after the first round and "b" after the second.
    const size_t at = text.find(from, continueAfter ? start : 0);
    if (at == std::string::npos) break;
    text.replace(at, from.size(), to);
    // Skipping past the inserted text keeps a replacement such as "a" with "ab" from finding its
    // own "a" again.
    start = at + to.size();
    if (text.size() > kMax) {
      text.resize(kMax);
      break;
    }
  }
  return text;
}

}  // namespace

// Formats in the manner of printf but fills only %s conversions, taking the arguments in order; a
// conversion with no argument left gets the empty text. For example, "%-5s|" with "ab" gives "ab
// |", and "%.2s" with "abcdef" gives "ab".
std::string FormatTextArguments(std::string_view f, const std::string* args, int count) {
  std::string out;
  int next = 0;
  for (size_t i = 0; i < f.size() && out.size() < kMax;) {
    if (f[i] != '%') {
      out += f[i++];
      continue;
    }
    // A doubled percent sign writes one percent sign and takes no argument.
    if (i + 1 < f.size() && f[i + 1] == '%') {
      out += '%';
      i += 2;
      continue;
    }
    // %[flags][width][.precision]s
    size_t j = i + 1;
    bool leftAlign = false;
    // All printf flags are skipped, but only "-" has an effect, which is to pad on the right.
    while (j < f.size() && std::string_view("-0 +#").find(f[j]) != std::string_view::npos) {
      leftAlign = leftAlign || f[j] == '-';
      ++j;
    }
    size_t width = 0;
    while (j < f.size() && f[j] >= '0' && f[j] <= '9') width = std::min<size_t>(width * 10 + (f[j++] - '0'), kMax);
    bool hasPrecision = false;
    size_t precision = 0;
    if (j < f.size() && f[j] == '.') {
      hasPrecision = true;
      ++j;
      while (j < f.size() && f[j] >= '0' && f[j] <= '9') {
        precision = std::min<size_t>(precision * 10 + (f[j++] - '0'), kMax);
      }
    }
    if (j < f.size() && f[j] == 's') {
      std::string value = next < count ? args[next] : std::string();
      ++next;
      if (hasPrecision && value.size() > precision) value.resize(precision);
      const std::string pad(width > value.size() ? width - value.size() : 0, ' ');
      out += leftAlign ? value + pad : pad + value;
      i = j + 1;
    } else {
      // Not a text conversion: copied as it stands.
      const size_t end = j < f.size() ? j + 1 : j;
      out.append(f.substr(i, end - i));
      i = end;
    }
  }
  // The loop checks the length before each step, but one padded value can still go past the cap,
  // so the result is cut here.
  if (out.size() > kMax) out.resize(kMax);
  return out;
}

namespace detail {

bool TextFunction(const TExpression& x, ExpressionRecord& r, const TExprNode* n, TExprValue& out, bool& ok) {
  TExprValue a, b, c, d;
  auto arg = [&](int i, TExprValue& v) { return Arg(x, r, n, i, v); };
  // A handled call that fails with "Illegal function call for: " and the name.
  auto illegal = [](std::string_view name) { return !Illegal(name); };
  ok = false;
  switch (n->op) {
    case op::kAscii: {
      if (!arg(0, a)) return true;
      const std::string& t = a.ToText();
      // The first byte is read as a signed char, so a byte of 0xE9 gives -23.
      out.SetInteger(t.empty() ? 0 : static_cast<signed char>(t[0]));
      break;
    }
    case op::kChar: {
      if (!arg(0, a)) return true;
      // Only the low eight bits are kept, so CHAR(321) gives "A". A zero byte gives the empty
      // text.
      const char ch = static_cast<char>(a.ToInteger() & 0xFF);
      out.SetText(ch == 0 ? std::string() : std::string(1, ch));
      break;
    }
    case op::kConcatFn: {
      std::string s;
      // The arguments form a list that starts at right and goes on through next, so any number of
      // them is joined. The first one that fails stops the call with ok false.
      for (const TExprNode* p = n->right.get(); p; p = p->next.get()) {
        TExprValue v;
        if (!Evaluate(x, r, p, v)) return true;
        s += v.ToText();
        if (s.size() > kMax) s.resize(kMax);
      }
      out.SetText(std::move(s));
      break;
    }
    case op::kInsert: {
      if (!arg(0, a) || !arg(1, b) || !arg(2, c) || !arg(3, d)) return true;
      const std::string& t = a.ToText();
      const long long at = b.ToInteger(), len = c.ToInteger();
      // Positions count from 1. INSERT("abcdef", 2, 3, "XY") keeps "a", drops "bcd", and gives
      // "aXYef". A position past the end appends.
      if (at < 1 || len < 0) return illegal("INSERT");
      if (at > static_cast<long long>(t.size())) {
        out.SetText(t + d.ToText());
      } else {
        const size_t from = static_cast<size_t>(at - 1);
        const size_t rest = from + static_cast<size_t>(len);
        out.SetText(t.substr(0, from) + d.ToText() + (rest < t.size() ? t.substr(rest) : std::string()));
      }
      break;
    }
    case op::kLeft:
    case op::kRight: {
      if (!arg(0, a) || !arg(1, b)) return true;
      const int32_t k = b.ToInteger();
      if (k < 0) return illegal(n->op == op::kLeft ? "LEFT" : "RIGHT");
      const std::string& t = a.ToText();
      const size_t count = static_cast<size_t>(k);
      // A count at or above the length returns the whole text, so LEFT("abc", 5) gives "abc".
      if (t.size() <= count) {
        out.SetText(t);
      } else {
        out.SetText(n->op == op::kLeft ? t.substr(0, count) : t.substr(t.size() - count));
      }
      break;
    }
    case op::kLtrim:
    case op::kRtrim: {
      if (!arg(0, a)) return true;
      std::string t = a.ToText();
      if (n->op == op::kLtrim) {
        size_t k = 0;
        while (k < t.size() && IsSpace(t[k])) ++k;
        t.erase(0, k);
      } else {
        while (!t.empty() && IsSpace(t.back())) t.pop_back();
      }
      out.SetText(std::move(t));
      break;
    }
    case op::kLength:
      if (!arg(0, a)) return true;
      out.SetInteger(static_cast<int32_t>(a.ToText().size()));
      break;
    case op::kLocate: {
      if (!arg(0, a) || !arg(1, b)) return true;
      long long start = 1;
      // The optional third argument is a 1-based start, and the result is 1-based, with 0 meaning
      // not found. LOCATE("banana", "an", 3) searches from index 2 and gives 4.
      if (n->integer >= 3) {
        if (!arg(2, c)) return true;
        start = c.ToInteger();
        if (start < 1) return illegal("LOCATE");
      }
      const std::string& hay = a.ToText();
      // A start past the end gives 0 without searching.
      if (start > static_cast<long long>(hay.size())) {
        out.SetInteger(0);
        break;
      }
      const size_t at = hay.find(b.ToText(), static_cast<size_t>(start - 1));
      out.SetInteger(at == std::string::npos ? 0 : static_cast<int32_t>(at + 1));
      break;
    }
    case op::kLcase:
    case op::kUcase: {
      if (!arg(0, a)) return true;
      std::string t = a.ToText();
      for (char& ch : t) {
        // Only the ASCII letters A–Z and a–z change case; every other byte passes unchanged.
        if (n->op == op::kLcase && ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch + 32);
        if (n->op == op::kUcase && ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 32);
      }
      out.SetText(std::move(t));
      break;
    }
    case op::kRepeat: {
      if (!arg(0, a) || !arg(1, b)) return true;
      const int32_t times = b.ToInteger();
      if (times < 0) return illegal("REPEAT");
      const std::string& t = a.ToText();
      std::string s;
      // Appending stops once the cap is reached. An empty text adds nothing, so it gives the empty
      // result without looping.
      for (int32_t k = 0; k < times && s.size() < kMax && !t.empty(); ++k) s += t;
      out.SetText(std::move(s));
      break;
    }
    case op::kReplace:
      if (!arg(0, a) || !arg(1, b) || !arg(2, c)) return true;
      out.SetText(ReplaceAll(a.ToText(), b.ToText(), c.ToText()));
      break;
    case op::kSubstring: {
      if (!arg(0, a) || !arg(1, b) || !arg(2, c)) return true;
      const long long from = b.ToInteger(), len = c.ToInteger();
      if (from < 1 || len < 0) return illegal("SUBSTRING");
      const std::string& t = a.ToText();
      const long long size = static_cast<long long>(t.size());
      // Positions count from 1. SUBSTRING("hello", 2, 3) gives "ell", SUBSTRING("hello", 4, 10)
      // gives "lo", and a start of 6 gives the empty text.
      if (from + len - 1 >= size) {
        out.SetText(from > size ? std::string() : t.substr(static_cast<size_t>(from - 1)));
      } else {
        out.SetText(t.substr(static_cast<size_t>(from - 1), static_cast<size_t>(len)));
      }
      break;
    }
    case op::kStr:
      if (!arg(0, a)) return true;
      out.SetText(a.ToText());
      break;
    case op::kFormatString: {
      if (!arg(0, a)) return true;
      std::string texts[3];
      int count = 0;
      // At most three further arguments are read, and only as many as were written. Reading stops
      // at the first one that fails, so only the texts read before it are used.
      for (int k = 1; k <= 3 && k < n->integer; ++k) {
        TExprValue v;
        if (!arg(k, v)) break;
        texts[count++] = v.ToText();
      }
      // With only the format, or when the first further argument fails, the format stands alone.
      out.SetText(count == 0 ? a.ToText() : FormatTextArguments(a.ToText(), texts, count));
      break;
    }
    default: return false;
  }
  ok = true;
  return true;
}

}  // namespace detail
}  // namespace varo
