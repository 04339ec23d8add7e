// The date-time picker: a date (or time, DTS_TIMEFORMAT) shown through a format string, with the
// "none" check box of DTS_SHOWNONE. User changes notify DTN_DATETIMECHANGE; DTM_SETSYSTEMTIME
// does not. Without a format the date shows as yyyy-MM-dd and the time as HH:mm:ss.
// The user types the text in the format shown (ISO text is taken too), or types digits into the
// field under the caret; Left/Right move the caret between fields, Up/Down step the field. A date picker has a calendar
// drop-down (F4, Alt+Down, its button): the arrows move the day, Page Up/Down the month, Enter picks, Esc closes;
// DTN_DROPDOWN and DTN_CLOSEUP tell the parent.
#include <ctime>

#include "win/controls/control_base.h"
#include "win/controls/date_format.h"

namespace win::detail {
namespace {

struct DateTimeState : ControlState {
  SYSTEMTIME value;
  bool hasValue = true;
  std::string format;
  std::vector<DateField> fields;  // of the text shown
  int caretField = 0;             // index into the editable fields
  std::string typed;              // digits typed into the field under the caret so far
  bool advanced = false;          // the caret moved on by itself: a separator typed now is absorbed
  bool calendarOpen = false;
  // After a select-all (Ctrl+A while keys travel) what is typed replaces the whole text, as in a
  // text box: it is shown as typed and taken as one date when the entry ends (another key, the
  // caret placed, the value read, the focus gone), as a date typed on the page is.
  bool replacing = false;
  std::string entry;
  SYSTEMTIME shown;  // the calendar's cursor day (its month is the month shown)
  ControlKind Kind() const override { return ControlKind::kDateTime; }
  void Describe(HWND, ControlSnapshot& out) const override;
};

bool TimeOnly(HWND h) { return (StyleOf(h) & DTS_TIMEFORMAT) == DTS_TIMEFORMAT; }

std::string EffectiveFormat(HWND h, const DateTimeState& s) {
  return s.format.empty() ? (TimeOnly(h) ? "HH:mm:ss" : "yyyy-MM-dd") : s.format;
}

SYSTEMTIME Today() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  SYSTEMTIME t;
  t.wYear = static_cast<WORD>(tm.tm_year + 1900), t.wMonth = static_cast<WORD>(tm.tm_mon + 1);
  t.wDay = static_cast<WORD>(tm.tm_mday), t.wDayOfWeek = static_cast<WORD>(tm.tm_wday);
  t.wHour = static_cast<WORD>(tm.tm_hour), t.wMinute = static_cast<WORD>(tm.tm_min),
  t.wSecond = static_cast<WORD>(tm.tm_sec);
  return t;
}

void DateTimeState::Describe(HWND, ControlSnapshot& out) const {
  out.hasValue = hasValue;
  out.format = format;
  out.caretPart = caretField;
  out.dropped = calendarOpen;
  CalendarSnapshot& c = out.calendar;
  c.open = calendarOpen;
  const SYSTEMTIME& m = calendarOpen ? shown : value;
  c.year = m.wYear, c.month = m.wMonth;
  c.days = DaysInMonth(m.wYear, m.wMonth);
  c.firstWeekday = DayOfWeek(m.wYear, m.wMonth, 1);
  c.selectedDay = hasValue && value.wYear == m.wYear && value.wMonth == m.wMonth ? value.wDay : 0;
  SYSTEMTIME today = Today();
  c.todayYear = today.wYear, c.todayMonth = today.wMonth, c.todayDay = today.wDay;
}

void UpdateText(HWND h, DateTimeState& s) {
  s.fields.clear();
  std::vector<DateField> all;
  std::string text = FormatDateTime(s.value, EffectiveFormat(h, s), &all);
  for (const DateField& f : all)
    if (!(f.letter == 'd' && f.count >= 3)) s.fields.push_back(f);  // the weekday is not edited
  s.caretField = std::clamp(s.caretField, 0, std::max(0, static_cast<int>(s.fields.size()) - 1));
  Find(h)->text = s.hasValue ? text : "";
}

void NotifyChange(HWND h, const DateTimeState& s) {
  NMDATETIMECHANGE nm;
  nm.dwFlags = s.hasValue ? static_cast<DWORD>(GDT_VALID) : static_cast<DWORD>(GDT_NONE);
  nm.st = s.value;
  NotifyParent(h, nm.nmhdr, DTN_DATETIMECHANGE);
}

// A change by the user: the value, the text, the notification.
void UserSet(HWND h, DateTimeState& s, const SYSTEMTIME& t) {
  if (s.hasValue && std::memcmp(&t, &s.value, sizeof t) == 0) return;
  s.value = t;
  s.hasValue = true;
  UpdateText(h, s);
  NotifyChange(h, s);
}

void ShowCalendar(HWND h, DateTimeState& s, bool open) {
  if (open == s.calendarOpen || (open && TimeOnly(h))) return;
  s.calendarOpen = open;
  if (open) s.shown = s.hasValue ? s.value : Today();
  NMHDR nm;
  NotifyParent(h, nm, open ? DTN_DROPDOWN : DTN_CLOSEUP);
}

void MoveCalendar(DateTimeState& s, int days, int months) {
  SYSTEMTIME& t = s.shown;
  if (months) {
    int m = t.wMonth - 1 + months;
    int y = t.wYear + (m < 0 ? (m - 11) / 12 : m / 12);
    m = ((m % 12) + 12) % 12 + 1;
    t.wYear = static_cast<WORD>(std::clamp(y, 1601, 9999));
    t.wMonth = static_cast<WORD>(m);
    t.wDay = static_cast<WORD>(std::min<int>(t.wDay, DaysInMonth(t.wYear, t.wMonth)));
  }
  for (int k = 0; k < std::abs(days); ++k) {
    if (days > 0 && t.wDay == DaysInMonth(t.wYear, t.wMonth)) {
      t.wDay = 1;
      MoveCalendar(s, 0, 1);
    } else if (days < 0 && t.wDay == 1) {
      MoveCalendar(s, 0, -1);
      t.wDay = static_cast<WORD>(DaysInMonth(t.wYear, t.wMonth));
    } else {
      t.wDay = static_cast<WORD>(t.wDay + (days > 0 ? 1 : -1));
    }
  }
}

void Pick(HWND h, DateTimeState& s, int y, int m, int d) {
  SYSTEMTIME t = s.hasValue ? s.value : Today();
  t.wYear = static_cast<WORD>(y), t.wMonth = static_cast<WORD>(m), t.wDay = static_cast<WORD>(d);
  if (!ValidDateTime(t)) {
    MessageBeep(0);
    return;
  }
  t.wDayOfWeek = static_cast<WORD>(DayOfWeek(y, m, d));
  ShowCalendar(h, s, false);
  if (DateTimeState* again = StateOf<DateTimeState>(h)) UserSet(h, *again, t);
}

// Takes `text`, typed in the format shown: the date it gives, no date when it is blank and the
// picker allows none; a beep and no change otherwise.
void TakeText(HWND h, DateTimeState& s, const std::string& text) {
  if (text.find_first_not_of(' ') == std::string::npos) {
    if (!(StyleOf(h) & DTS_SHOWNONE)) {
      MessageBeep(0);
      UpdateText(h, s);
      return;
    }
    if (!s.hasValue) return UpdateText(h, s);
    s.hasValue = false;
    UpdateText(h, s);
    NotifyChange(h, s);
    return;
  }
  SYSTEMTIME t;
  if (!ParseDateTime(text, EffectiveFormat(h, s), s.value, &t)) {
    MessageBeep(0);
    UpdateText(h, s);
    return;
  }
  if (s.hasValue && std::memcmp(&t, &s.value, sizeof t) == 0) return UpdateText(h, s);  // as shown
  UserSet(h, s, t);
}

// Ends a replacing entry (see DateTimeState::replacing): nothing typed leaves the date as it was.
void EndEntry(HWND h, DateTimeState& s) {
  if (!s.replacing) return;
  s.replacing = false;
  std::string text;
  text.swap(s.entry);
  if (text.empty()) return;
  TakeText(h, s, text);
}

// A character typed into the field under the caret: digits set it (moving on once the field is
// full), a separator moves on, anything else beeps.
void TypeChar(HWND h, DateTimeState& s, WPARAM c) {
  if (s.fields.empty()) return;
  size_t n = s.fields.size();
  auto next = [&] {
    s.typed.clear();
    s.caretField = std::min(s.caretField + 1, static_cast<int>(n) - 1);
  };
  const DateField& f = s.fields[static_cast<size_t>(s.caretField)];
  if (c == '/' || c == '.' || c == '-' || c == ':' || c == ' ' || c == ',') {
    if (!s.advanced) next();
    s.advanced = false;
    return;
  }
  s.advanced = false;
  if (c < '0' || c > '9' || f.letter == 't' || !s.hasValue) {
    MessageBeep(0);
    return;
  }
  s.typed += static_cast<char>(c);
  size_t width = f.letter == 'y' && f.count >= 3 ? 4 : 2;
  int v = std::stoi(s.typed);
  SYSTEMTIME t = s.value;
  switch (f.letter) {
    case 'd': t.wDay = static_cast<WORD>(v); break;
    case 'M': t.wMonth = static_cast<WORD>(v); break;
    case 'y': t.wYear = static_cast<WORD>(width == 2 ? (v < 30 ? 2000 + v : 1900 + v) : v); break;
    case 'h':
    case 'H': t.wHour = static_cast<WORD>(v); break;
    case 'm': t.wMinute = static_cast<WORD>(v); break;
    case 's': t.wSecond = static_cast<WORD>(v); break;
  }
  bool full = s.typed.size() >= width;
  // A year is only checked once complete; other fields take each digit that gives a valid value.
  if (f.letter == 'y' && !full) return;
  if (!ValidDateTime(t)) {
    MessageBeep(0);
    s.typed.clear();
    return;
  }
  t.wDayOfWeek = static_cast<WORD>(DayOfWeek(t.wYear, t.wMonth, t.wDay));
  if (full) next(), s.advanced = true;
  UserSet(h, s, t);
}

LRESULT CalendarKey(HWND h, DateTimeState& s, WPARAM vk) {
  switch (vk) {
    case VK_LEFT: MoveCalendar(s, -1, 0); break;
    case VK_RIGHT: MoveCalendar(s, 1, 0); break;
    case VK_UP: MoveCalendar(s, -7, 0); break;
    case VK_DOWN: MoveCalendar(s, 7, 0); break;
    case VK_PRIOR: MoveCalendar(s, 0, -1); break;
    case VK_NEXT: MoveCalendar(s, 0, 1); break;
    case VK_RETURN: Pick(h, s, s.shown.wYear, s.shown.wMonth, s.shown.wDay); break;
    case VK_ESCAPE:
    case VK_F4: ShowCalendar(h, s, false); break;
  }
  return 0;
}

}  // namespace

LRESULT DateTimeProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  DateTimeState* s = StateOf<DateTimeState>(h);
  if (!s) return 0;
  switch (msg) {
    case WM_CREATE:
      s->value = Today();
      s->value.wMilliseconds = 0;
      s->hasValue = true;
      UpdateText(h, *s);
      return 0;
    case DTM_GETSYSTEMTIME: {
      EndEntry(h, *s);  // a default button pressed with Enter reads what was typed
      if (!(s = StateOf<DateTimeState>(h))) return GDT_NONE;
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
        if (!t || !ValidDateTime(*t)) return FALSE;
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
    case WM_INPUT_TEXT:             // typed in the format shown
      s->replacing = false;
      s->entry.clear();
      TakeText(h, *s, TextArg(lParam));
      return 0;
    case WM_CHAR:
      if (s->calendarOpen) return 0;
      if (!s->replacing) {
        TypeChar(h, *s, wParam);
      } else if (wParam == '\b') {
        if (!s->entry.empty()) s->entry.pop_back();
        Find(h)->text = s->entry;
      } else if (wParam >= 0x20 && wParam < 0x7f) {
        s->entry += static_cast<char>(wParam);
        Find(h)->text = s->entry;
      } else {
        MessageBeep(0);
      }
      return 0;
    case EM_SETSEL:  // Ctrl+A while keys travel: what is typed next replaces the whole text
      if (static_cast<int>(wParam) < 0) return 0;  // "no selection"
      EndEntry(h, *s);
      s->replacing = true;
      s->entry.clear();
      s->typed.clear();
      s->advanced = false;
      s->caretField = 0;
      return 0;
    case WM_INPUT_SELECT: {  // the caret moved to this byte of the text
      EndEntry(h, *s);
      s->typed.clear();
      s->advanced = false;
      for (size_t i = 0; i < s->fields.size(); ++i)
        if (wParam >= s->fields[i].start && (wParam <= s->fields[i].end || i + 1 == s->fields.size())) {
          s->caretField = static_cast<int>(i);
          break;
        }
      return 0;
    }
    case WM_INPUT_CLICK: SetFocus(h); return 0;
    case WM_INPUT_CALENDAR: {
      EndEntry(h, *s);
      if (GetFocus() != h) SetFocus(h);
      DateTimeState* again = StateOf<DateTimeState>(h);
      if (!again) return 0;
      int y = static_cast<int>(lParam / 10000), m = static_cast<int>(lParam / 100 % 100),
          d = static_cast<int>(lParam % 100);
      switch (wParam) {
        case INPUT_CALENDAR_OPEN: ShowCalendar(h, *again, true); break;
        case INPUT_CALENDAR_CLOSE: ShowCalendar(h, *again, false); break;
        case INPUT_CALENDAR_MONTH:
          if (again->calendarOpen && m >= 1 && m <= 12 && y >= 1601 && y <= 9999) {
            again->shown.wYear = static_cast<WORD>(y), again->shown.wMonth = static_cast<WORD>(m);
            again->shown.wDay = static_cast<WORD>(std::min<int>(again->shown.wDay, DaysInMonth(y, m)));
          }
          break;
        case INPUT_CALENDAR_PICK: Pick(h, *again, y, m, d); break;
        case INPUT_CALENDAR_CHECK:
          if (lParam && !again->hasValue) {  // the page showed no date: today's, as a fresh start
            again->value = Today();
            again->value.wMilliseconds = 0;
            again->hasValue = true;
            UpdateText(h, *again);
            NotifyChange(h, *again);
          } else if (!lParam && again->hasValue && (StyleOf(h) & DTS_SHOWNONE)) {
            again->hasValue = false;
            UpdateText(h, *again);
            NotifyChange(h, *again);
          }
          break;
      }
      return 0;
    }
    case WM_SYSKEYDOWN:
      EndEntry(h, *s);
      if ((wParam == VK_DOWN || wParam == VK_UP) && !TimeOnly(h)) {
        ShowCalendar(h, *s, !s->calendarOpen);
        return 0;
      }
      break;
    case WM_KEYDOWN: {
      EndEntry(h, *s);
      if (s->calendarOpen) return CalendarKey(h, *s, wParam);
      if (wParam == VK_F4) {
        ShowCalendar(h, *s, true);
        return 0;
      }
      int n = static_cast<int>(s->fields.size());
      s->typed.clear();
      s->advanced = false;
      if (wParam == VK_LEFT || wParam == VK_RIGHT) {
        if (n) s->caretField = std::clamp(s->caretField + (wParam == VK_LEFT ? -1 : 1), 0, n - 1);
      } else if ((wParam == VK_UP || wParam == VK_DOWN) && n && s->hasValue) {
        SYSTEMTIME t = s->value;
        StepDateField(t, s->fields[static_cast<size_t>(s->caretField)].letter, wParam == VK_UP ? 1 : -1);
        UserSet(h, *s, t);
      } else if (wParam == VK_HOME) {
        s->caretField = 0;
      } else if (wParam == VK_END) {
        s->caretField = std::max(0, n - 1);
      }
      return 0;
    }
    case WM_GETDLGCODE: {
      LRESULT code = DLGC_WANTARROWS | DLGC_WANTCHARS;
      const MSG* m = reinterpret_cast<const MSG*>(lParam);
      if (s->calendarOpen && m && m->message == WM_KEYDOWN && (m->wParam == VK_ESCAPE || m->wParam == VK_RETURN))
        code |= DLGC_WANTALLKEYS;  // Esc and Enter belong to the open calendar
      return code;
    }
    case WM_SETFOCUS: {
      NMHDR nm;
      NotifyParent(h, nm, NM_SETFOCUS);
      return 0;
    }
    case WM_KILLFOCUS: {
      EndEntry(h, *s);
      if (!(s = StateOf<DateTimeState>(h))) return 0;  // a notice of the change closed the window
      ShowCalendar(h, *s, false);
      NMHDR nm;
      if (IsWindow(h)) NotifyParent(h, nm, NM_KILLFOCUS);
      return 0;
    }
  }
  return DefWindowProcA(h, msg, wParam, lParam);
}

}  // namespace win::detail
