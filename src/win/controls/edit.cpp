// The edit class: single and multi-line text with a selection, upper- and lower-case conversion,
// password masking, read-only, a length limit and the modified flag. Typing and WM_SETTEXT both
// notify the parent with EN_UPDATE then EN_CHANGE; a rejected character beeps.
#include <cctype>

#include "win/controls/control_base.h"

namespace win::detail {
namespace {

struct EditState : ControlState {
  size_t selStart = 0, selEnd = 0;
  size_t limit = 0;  // 0: the classic default
  bool modified = false;
  char passwordChar = '*';
  std::string undo;
  const char* Kind() const override { return "edit"; }
  void Describe(HWND self, ControlSnapshot& out) const override {
    if (StyleOf(self) & ES_PASSWORD) out.text = std::string(out.text.size(), passwordChar);
    out.selection = {static_cast<int>(selStart), static_cast<int>(selEnd)};
  }
};

size_t Limit(HWND h, const EditState& s) {
  if (s.limit) return s.limit;
  return (StyleOf(h) & ES_MULTILINE) ? 0x7FFFFFFE : 0x7FFFFFFE;
}

std::string Convert(HWND h, std::string text) {
  DWORD st = StyleOf(h);
  for (char& c : text) {
    if (st & ES_UPPERCASE) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (st & ES_LOWERCASE) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  if (!(st & ES_MULTILINE)) {  // a single line keeps the text up to the first line break
    size_t nl = text.find_first_of("\r\n");
    if (nl != std::string::npos) text.resize(nl);
  }
  return text;
}

void Changed(HWND h) {
  NotifyParentCommand(h, EN_UPDATE);
  if (IsWindow(h)) NotifyParentCommand(h, EN_CHANGE);
}

// Replaces the selection with text, honouring the limit. Returns false when nothing fitted.
bool ReplaceSelection(HWND h, EditState& s, const std::string& raw, bool notify) {
  Window* w = Find(h);
  std::string text = Convert(h, raw);
  size_t a = std::min(s.selStart, s.selEnd), b = std::max(s.selStart, s.selEnd);
  a = std::min(a, w->text.size()), b = std::min(b, w->text.size());
  size_t room = Limit(h, s) > w->text.size() - (b - a) ? Limit(h, s) - (w->text.size() - (b - a)) : 0;
  bool cut = text.size() > room;
  if (cut) text.resize(room);
  if (text.empty() && a == b) {
    if (cut) NotifyParentCommand(h, EN_MAXTEXT);
    return false;
  }
  s.undo = w->text;
  w->text = w->text.substr(0, a) + text + w->text.substr(b);
  s.selStart = s.selEnd = a + text.size();
  s.modified = true;
  if (cut) NotifyParentCommand(h, EN_MAXTEXT);
  if (notify) Changed(h);
  return true;
}

}  // namespace

LRESULT EditProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  EditState* s = StateOf<EditState>(h);
  if (!s) return 0;
  Window* w = Find(h);
  switch (msg) {
    case WM_NCCREATE:
      w->text = Convert(h, w->text);
      return TRUE;
    case WM_SETTEXT:
      w->text = Convert(h, TextArg(lParam));
      s->selStart = s->selEnd = 0;
      s->modified = false;
      Changed(h);
      return TRUE;
    case WM_INPUT_TEXT: {  // the user replaced the whole text
      if (StyleOf(h) & ES_READONLY) {
        MessageBeep(0);
        return 0;
      }
      std::string text = Convert(h, TextArg(lParam));
      if (text.size() > Limit(h, *s)) {
        text.resize(Limit(h, *s));
        MessageBeep(0);
      }
      if (text == w->text) return 0;
      s->undo = w->text;
      w->text = text;
      s->selStart = s->selEnd = text.size();
      s->modified = true;
      Changed(h);
      return 0;
    }
    case WM_CHAR: {
      if (StyleOf(h) & ES_READONLY) {
        MessageBeep(0);
        return 0;
      }
      char c = static_cast<char>(wParam);
      if (c == '\b') {
        if (s->selStart == s->selEnd && s->selStart > 0) --s->selStart;
        if (!ReplaceSelection(h, *s, "", true) && s->selStart == s->selEnd) return 0;
        return 0;
      }
      if (c == '\r') {
        if ((StyleOf(h) & ES_MULTILINE)) ReplaceSelection(h, *s, "\r\n", true);
        return 0;
      }
      if (static_cast<unsigned char>(c) < 0x20 && c != '\t') return 0;
      if ((StyleOf(h) & ES_NUMBER) && !std::isdigit(static_cast<unsigned char>(c))) {
        MessageBeep(0);
        return 0;
      }
      if (!ReplaceSelection(h, *s, std::string(1, c), true)) MessageBeep(0);
      return 0;
    }
    case WM_KEYDOWN: {
      size_t n = w->text.size();
      switch (wParam) {
        case VK_LEFT: s->selStart = s->selEnd = s->selEnd > 0 ? s->selEnd - 1 : 0; return 0;
        case VK_RIGHT: s->selStart = s->selEnd = std::min(n, s->selEnd + 1); return 0;
        case VK_HOME: s->selStart = s->selEnd = 0; return 0;
        case VK_END: s->selStart = s->selEnd = n; return 0;
        case VK_DELETE:
          if (StyleOf(h) & ES_READONLY) return 0;
          if (s->selStart == s->selEnd && s->selEnd < n) ++s->selEnd;
          ReplaceSelection(h, *s, "", true);
          return 0;
      }
      return 0;
    }
    case EM_GETSEL: {
      DWORD a = static_cast<DWORD>(std::min(s->selStart, s->selEnd)), b = static_cast<DWORD>(std::max(s->selStart, s->selEnd));
      if (wParam) *reinterpret_cast<DWORD*>(wParam) = a;
      if (lParam) *reinterpret_cast<DWORD*>(lParam) = b;
      return static_cast<LRESULT>(MAKELONG(static_cast<WORD>(std::min<DWORD>(a, 0xFFFF)), static_cast<WORD>(std::min<DWORD>(b, 0xFFFF))));
    }
    case EM_SETSEL: {
      size_t n = w->text.size();
      long long a = static_cast<long long>(static_cast<std::intptr_t>(wParam)), b = lParam;
      if (a == -1) {  // remove the selection, keep the caret
        s->selStart = s->selEnd;
        return 0;
      }
      if (b < 0) b = static_cast<long long>(n);
      s->selStart = static_cast<size_t>(std::clamp<long long>(a, 0, static_cast<long long>(n)));
      s->selEnd = static_cast<size_t>(std::clamp<long long>(b, 0, static_cast<long long>(n)));
      return 0;
    }
    case EM_REPLACESEL: ReplaceSelection(h, *s, TextArg(lParam), true); return 0;
    case EM_LIMITTEXT: s->limit = wParam; return 0;
    case EM_GETLIMITTEXT: return static_cast<LRESULT>(s->limit ? s->limit : 0x7FFFFFFE);
    case EM_GETMODIFY: return s->modified ? TRUE : FALSE;
    case EM_SETMODIFY: s->modified = wParam != 0; return 0;
    case EM_SETREADONLY:
      if (wParam) w->style |= ES_READONLY; else w->style &= ~ES_READONLY;
      return TRUE;
    case EM_SETPASSWORDCHAR:
      s->passwordChar = static_cast<char>(wParam);
      if (wParam) w->style |= ES_PASSWORD; else w->style &= ~ES_PASSWORD;
      return 0;
    case EM_GETPASSWORDCHAR: return (w->style & ES_PASSWORD) ? static_cast<unsigned char>(s->passwordChar) : 0;
    case EM_GETLINECOUNT: {
      LRESULT lines = 1;
      for (char c : w->text) lines += c == '\n';
      return lines;
    }
    case EM_CANUNDO: return s->undo.empty() ? FALSE : TRUE;
    case EM_UNDO:
      std::swap(w->text, s->undo);
      s->selStart = s->selEnd = w->text.size();
      Changed(h);
      return TRUE;
    case EM_EMPTYUNDOBUFFER: s->undo.clear(); return 0;
    case EM_SCROLLCARET: return TRUE;
    case WM_GETDLGCODE: {
      LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
      const MSG* m = reinterpret_cast<const MSG*>(lParam);
      if ((StyleOf(h) & ES_MULTILINE) && m && m->message == WM_KEYDOWN) {
        if (m->wParam == VK_RETURN && (StyleOf(h) & ES_WANTRETURN)) code |= DLGC_WANTALLKEYS;
      }
      return code;
    }
    case WM_SETFOCUS: NotifyParentCommand(h, EN_SETFOCUS); return 0;
    case WM_KILLFOCUS: NotifyParentCommand(h, EN_KILLFOCUS); return 0;
    case WM_INPUT_CLICK: SetFocus(h); return 0;
    case WM_INPUT_SELECT:  // the user moved the caret or selected: wParam start, lParam end
      s->selStart = std::min<size_t>(wParam, w->text.size());
      s->selEnd = std::min<size_t>(static_cast<size_t>(lParam), w->text.size());
      return 0;
  }
  return DefWindowProcA(h, msg, wParam, lParam);
}

}  // namespace win::detail
