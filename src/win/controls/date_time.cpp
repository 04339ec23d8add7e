// The date-time picker: a date (or time, DTS_TIMEFORMAT) shown through a format string, with the
// "none" check box of DTS_SHOWNONE. User changes notify DTN_DATETIMECHANGE; DTM_SETSYSTEMTIME
// does not. Format letters: d dd ddd dddd M MM MMM MMMM y yy yyyy h hh H HH m mm s ss t tt, and
// 'quoted' literal text. Without a format the date shows as yyyy-MM-dd and the time as HH:mm:ss.
#include <cstdio>
#include <ctime>

#include "win/controls/control_base.h"

namespace win::detail {
namespace {

struct DateTimeState : ControlState {
  SYSTEMTIME value;
  bool hasValue = true;
  std::string format;
  const char* Kind() const override { return "datetime"; }
  void Describe(HWND, ControlSnapshot& out) const override {
    out.hasValue = hasValue;
    out.format = format;
  }
};

const char* kMonths[] = {"January", "February", "March", "April", "May", "June", "July",
                         "August", "September", "October", "November", "December"};
const char* kDays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

int DayOfWeek(int y, int m, int d) {
  static const int t[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  if (m < 3) y -= 1;
  return (y + y / 4 - y / 100 + y / 400 + t[(m - 1) % 12] + d) % 7;
}

bool Valid(const SYSTEMTIME& t) {
  static const int days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (t.wYear < 1601 || t.wYear > 30827 || t.wMonth < 1 || t.wMonth > 12 || t.wDay < 1) return false;
  bool leap = (t.wYear % 4 == 0 && t.wYear % 100 != 0) || t.wYear % 400 == 0;
  if (t.wDay > days[t.wMonth - 1] || (t.wMonth == 2 && !leap && t.wDay > 28)) return false;
  return t.wHour < 24 && t.wMinute < 60 && t.wSecond < 60;
}

std::string Format(const SYSTEMTIME& t, std::string fmt, bool timeOnly) {
  if (fmt.empty()) fmt = timeOnly ? "HH:mm:ss" : "yyyy-MM-dd";
  std::string out;
  char buf[16];
  for (size_t i = 0; i < fmt.size();) {
    char c = fmt[i];
    if (c == '\'') {
      size_t end = fmt.find('\'', i + 1);
      out += fmt.substr(i + 1, (end == std::string::npos ? fmt.size() : end) - i - 1);
      i = end == std::string::npos ? fmt.size() : end + 1;
      continue;
    }
    size_t n = 1;
    while (i + n < fmt.size() && fmt[i + n] == c) ++n;
    auto num = [&](int v, int width) {
      std::snprintf(buf, sizeof buf, "%0*d", width, v);
      out += buf;
    };
    switch (c) {
      case 'd':
        if (n <= 2) num(t.wDay, static_cast<int>(n));
        else out += n == 3 ? std::string(kDays[t.wDayOfWeek % 7]).substr(0, 3) : kDays[t.wDayOfWeek % 7];
        break;
      case 'M':
        if (n <= 2) num(t.wMonth, static_cast<int>(n));
        else out += n == 3 ? std::string(kMonths[(t.wMonth + 11) % 12]).substr(0, 3) : kMonths[(t.wMonth + 11) % 12];
        break;
      case 'y':
        if (n <= 2) num(t.wYear % 100, static_cast<int>(n)); else num(t.wYear, 4);
        break;
      case 'h': num(t.wHour % 12 == 0 ? 12 : t.wHour % 12, static_cast<int>(std::min<size_t>(n, 2))); break;
      case 'H': num(t.wHour, static_cast<int>(std::min<size_t>(n, 2))); break;
      case 'm': num(t.wMinute, static_cast<int>(std::min<size_t>(n, 2))); break;
      case 's': num(t.wSecond, static_cast<int>(std::min<size_t>(n, 2))); break;
      case 't': out += n == 1 ? (t.wHour < 12 ? "A" : "P") : (t.wHour < 12 ? "AM" : "PM"); break;
      default: out += std::string(n, c);
    }
    i += n;
  }
  return out;
}

// The display's input: "yyyy-mm-dd", "hh:mm[:ss]", or both separated by a blank; "" is none.
bool Parse(const std::string& text, SYSTEMTIME base, SYSTEMTIME* out) {
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
  SYSTEMTIME t = base;
  if (std::sscanf(text.c_str(), "%d-%d-%d %d:%d:%d", &y, &mo, &d, &h, &mi, &s) >= 3) {
    t.wYear = static_cast<WORD>(y), t.wMonth = static_cast<WORD>(mo), t.wDay = static_cast<WORD>(d);
    t.wHour = static_cast<WORD>(h), t.wMinute = static_cast<WORD>(mi), t.wSecond = static_cast<WORD>(s);
  } else if (std::sscanf(text.c_str(), "%d:%d:%d", &h, &mi, &s) >= 2) {
    t.wHour = static_cast<WORD>(h), t.wMinute = static_cast<WORD>(mi), t.wSecond = static_cast<WORD>(s);
  } else {
    return false;
  }
  t.wMilliseconds = 0;
  if (!Valid(t)) return false;
  t.wDayOfWeek = static_cast<WORD>(DayOfWeek(t.wYear, t.wMonth, t.wDay));
  *out = t;
  return true;
}

SYSTEMTIME Today() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  SYSTEMTIME t;
  t.wYear = static_cast<WORD>(tm.tm_year + 1900), t.wMonth = static_cast<WORD>(tm.tm_mon + 1);
  t.wDay = static_cast<WORD>(tm.tm_mday), t.wDayOfWeek = static_cast<WORD>(tm.tm_wday);
  t.wHour = static_cast<WORD>(tm.tm_hour), t.wMinute = static_cast<WORD>(tm.tm_min), t.wSecond = static_cast<WORD>(tm.tm_sec);
  return t;
}

void UpdateText(HWND h, const DateTimeState& s) {
  Find(h)->text = s.hasValue ? Format(s.value, s.format, (StyleOf(h) & DTS_TIMEFORMAT) == DTS_TIMEFORMAT) : "";
}

void NotifyChange(HWND h, const DateTimeState& s) {
  NMDATETIMECHANGE nm;
  nm.dwFlags = s.hasValue ? static_cast<DWORD>(GDT_VALID) : static_cast<DWORD>(GDT_NONE);
  nm.st = s.value;
  NotifyParent(h, nm.nmhdr, DTN_DATETIMECHANGE);
}

}  // namespace

LRESULT DateTimeProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  DateTimeState* s = StateOf<DateTimeState>(h);
  if (!s) return 0;
  switch (msg) {
    case WM_CREATE:
      s->value = Today();
      s->hasValue = true;
      UpdateText(h, *s);
      return 0;
    case DTM_GETSYSTEMTIME: {
      if (!s->hasValue) return GDT_NONE;
      if (lParam) *reinterpret_cast<SYSTEMTIME*>(lParam) = s->value;
      return GDT_VALID;
    }
    case DTM_SETSYSTEMTIME:
      if (static_cast<LRESULT>(wParam) == GDT_NONE) {
        if (!(StyleOf(h) & DTS_SHOWNONE)) return FALSE;
        s->hasValue = false;
      } else {
        auto* t = reinterpret_cast<const SYSTEMTIME*>(lParam);
        if (!t || !Valid(*t)) return FALSE;
        s->value = *t;
        s->value.wDayOfWeek = static_cast<WORD>(DayOfWeek(t->wYear, t->wMonth, t->wDay));
        s->hasValue = true;
      }
      UpdateText(h, *s);
      return TRUE;
    case DTM_SETFORMATA:
      s->format = TextArg(lParam);
      UpdateText(h, *s);
      return TRUE;
    case WM_SETTEXT: return FALSE;  // the text follows the value
    case WM_INPUT_TEXT: {
      std::string text = TextArg(lParam);
      if (text.empty()) {
        if (!(StyleOf(h) & DTS_SHOWNONE) || !s->hasValue) return 0;
        s->hasValue = false;
      } else {
        SYSTEMTIME t;
        if (!Parse(text, s->value, &t)) {
          MessageBeep(0);
          return 0;
        }
        if (s->hasValue && std::memcmp(&t, &s->value, sizeof t) == 0) return 0;
        s->value = t;
        s->hasValue = true;
      }
      UpdateText(h, *s);
      NotifyChange(h, *s);
      return 0;
    }
    case WM_INPUT_CLICK: SetFocus(h); return 0;
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS: { NMHDR nm; NotifyParent(h, nm, NM_SETFOCUS); return 0; }
    case WM_KILLFOCUS: { NMHDR nm; NotifyParent(h, nm, NM_KILLFOCUS); return 0; }
  }
  return DefWindowProcA(h, msg, wParam, lParam);
}

}  // namespace win::detail
