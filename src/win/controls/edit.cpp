// The edit class: single and multi-line text with a selection, upper- and lower-case conversion,
// password masking, read-only, a length limit and the modified flag. Typing and WM_SETTEXT both
// notify the parent with EN_UPDATE then EN_CHANGE; a rejected character beeps.
// Text is UTF-8: WM_CHAR carries a code point, the limit counts characters (32,767 until
// EM_LIMITTEXT), and selections are byte offsets on character boundaries. Typing inserts in place;
// the undo copy is taken once per run of typing, not per character.
#include <cctype>

#include "win/controls/control_base.h"
#include "win/controls/text_input.h"

namespace win::detail {
namespace {

constexpr size_t kDefaultLimit = 32767;  // characters, until EM_LIMITTEXT
constexpr size_t kNoLimit = 0x7FFFFFFE;  // EM_LIMITTEXT 0

struct EditState : ControlState {
  size_t selStart = 0, selEnd = 0;
  size_t limit = kDefaultLimit;
  bool modified = false;
  char passwordChar = '*';
  std::string undo;
  size_t typingEnd = std::string::npos;  // where the current run of typing continues
  bool full = false;                     // the last character was refused for lack of room
  // Character count of the text, kept up to date on every change (counted again when the text
  // was replaced behind the control's back, which the byte size shows).
  size_t chars = 0, charsOfBytes = 0;
  ControlKind Kind() const override { return ControlKind::kEdit; }
  void Describe(HWND self, ControlSnapshot& out) const override {
    if (StyleOf(self) & ES_PASSWORD) out.text = std::string(Utf8Length(out.text), passwordChar);
    out.selection = {static_cast<int>(selStart), static_cast<int>(selEnd)};
    out.limit = static_cast<int>(std::min<size_t>(limit, 0x7FFFFFFE));
  }
};

size_t Limit(HWND, const EditState& s) { return s.limit; }

size_t CharCount(const std::string& text, EditState& s) {
  if (s.charsOfBytes != text.size()) s.chars = Utf8Length(text), s.charsOfBytes = text.size();
  return s.chars;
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

// Replaces the selection with text, honouring the limit (in characters; a character is never
// cut). Returns false when nothing changed.
bool ReplaceSelection(HWND h, EditState& s, const std::string& raw, bool notify, bool typing = false) {
  Window* w = Find(h);
  std::string text = Convert(h, raw);
  size_t a = std::min(s.selStart, s.selEnd), b = std::max(s.selStart, s.selEnd);
  a = Utf8Floor(w->text, a), b = Utf8Floor(w->text, b);
  size_t total = CharCount(w->text, s);
  size_t removed = Utf8Length(w->text.substr(a, b - a));
  size_t kept = total - removed;
  size_t room = Limit(h, s) > kept ? Limit(h, s) - kept : 0;
  size_t adding = Utf8Length(text);
  bool cut = adding > room;
  if (cut) text.resize(Utf8PrefixBytes(text, 0, room)), adding = room;
  s.full = cut;
  if (text.empty() && a == b) {
    if (cut) NotifyParentCommand(h, EN_MAXTEXT);
    return false;
  }
  // One undo copy per run of typing; anything else starts a new one.
  if (!typing || s.typingEnd != a) s.undo = w->text;
  w->text.replace(a, b - a, text);
  s.chars = kept + adding, s.charsOfBytes = w->text.size();
  s.selStart = s.selEnd = a + text.size();
  s.typingEnd = typing ? s.selEnd : std::string::npos;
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
    case WM_NCCREATE: w->text = Convert(h, w->text); return TRUE;
    case WM_SETTEXT:
      w->text = Convert(h, TextArg(lParam));
      s->selStart = s->selEnd = 0;
      s->typingEnd = std::string::npos;
      s->modified = false;
      Changed(h);
      return TRUE;
    case WM_INPUT_TEXT: {  // the user's text is now this: applied as typed characters
      if (StyleOf(h) & ES_READONLY) {
        MessageBeep(0);
        return 0;
      }
      std::string current = w->text;
      bool password = (StyleOf(h) & ES_PASSWORD) != 0;
      ApplyAsTyped(
          h, current, TextArg(lParam), (StyleOf(h) & ES_MULTILINE) != 0, password ? s->passwordChar : 0,
          [h](size_t a, size_t b) { SendMessageA(h, EM_SETSEL, a, static_cast<LPARAM>(b)); },
          [h] {
            EditState* again = StateOf<EditState>(h);
            return again && again->full;
          });
      return 0;
    }
    case WM_CHAR: {
      if (StyleOf(h) & ES_READONLY) {
        MessageBeep(0);
        return 0;
      }
      s->full = false;
      WPARAM c = wParam;
      if (c == '\b') {
        if (s->selStart == s->selEnd && s->selStart > 0) s->selStart = Utf8Floor(w->text, s->selStart - 1);
        s->typingEnd = std::string::npos;
        ReplaceSelection(h, *s, "", true);
        return 0;
      }
      if (c == '\r') {
        if ((StyleOf(h) & ES_MULTILINE)) ReplaceSelection(h, *s, "\r\n", true, true);
        return 0;
      }
      if (c < 0x20 && c != '\t') return 0;
      std::string ch = Utf8Encode(c);
      if (ch.empty() || ((StyleOf(h) & ES_NUMBER) && !(c < 0x80 && std::isdigit(static_cast<int>(c))))) {
        MessageBeep(0);
        return 0;
      }
      if (!ReplaceSelection(h, *s, ch, true, true)) MessageBeep(0);
      return 0;
    }
    case WM_KEYDOWN: {
      size_t n = w->text.size();
      switch (wParam) {
        case VK_LEFT: s->selStart = s->selEnd = s->selEnd > 0 ? Utf8Floor(w->text, s->selEnd - 1) : 0; return 0;
        case VK_RIGHT:
          s->selStart = s->selEnd = std::min(n, s->selEnd + Utf8PrefixBytes(w->text, s->selEnd, 1));
          return 0;
        case VK_HOME: s->selStart = s->selEnd = 0; return 0;
        case VK_END: s->selStart = s->selEnd = n; return 0;
        case VK_DELETE:
          if (StyleOf(h) & ES_READONLY) return 0;
          if (s->selStart == s->selEnd && s->selEnd < n) s->selEnd += Utf8PrefixBytes(w->text, s->selEnd, 1);
          ReplaceSelection(h, *s, "", true);
          return 0;
      }
      return 0;
    }
    case EM_GETSEL: {
      DWORD a = static_cast<DWORD>(std::min(s->selStart, s->selEnd)),
            b = static_cast<DWORD>(std::max(s->selStart, s->selEnd));
      if (wParam) *reinterpret_cast<DWORD*>(wParam) = a;
      if (lParam) *reinterpret_cast<DWORD*>(lParam) = b;
      return static_cast<LRESULT>(
          MAKELONG(static_cast<WORD>(std::min<DWORD>(a, 0xFFFF)), static_cast<WORD>(std::min<DWORD>(b, 0xFFFF))));
    }
    case EM_SETSEL: {
      size_t n = w->text.size();
      long long a = static_cast<long long>(static_cast<std::intptr_t>(wParam)), b = lParam;
      if (a == -1) {  // remove the selection, keep the caret
        s->selStart = s->selEnd;
        return 0;
      }
      if (b < 0) b = static_cast<long long>(n);
      s->selStart = Utf8Floor(w->text, static_cast<size_t>(std::clamp<long long>(a, 0, static_cast<long long>(n))));
      s->selEnd = Utf8Floor(w->text, static_cast<size_t>(std::clamp<long long>(b, 0, static_cast<long long>(n))));
      s->typingEnd = std::string::npos;
      return 0;
    }
    case EM_REPLACESEL: ReplaceSelection(h, *s, TextArg(lParam), true); return 0;
    case EM_LIMITTEXT: s->limit = wParam ? static_cast<size_t>(wParam) : kNoLimit; return 0;
    case EM_GETLIMITTEXT: return static_cast<LRESULT>(s->limit);
    case EM_GETMODIFY: return s->modified ? TRUE : FALSE;
    case EM_SETMODIFY: s->modified = wParam != 0; return 0;
    case EM_SETREADONLY:
      if (wParam)
        w->style |= ES_READONLY;
      else
        w->style &= ~ES_READONLY;
      return TRUE;
    case EM_SETPASSWORDCHAR:
      s->passwordChar = static_cast<char>(wParam);
      if (wParam)
        w->style |= ES_PASSWORD;
      else
        w->style &= ~ES_PASSWORD;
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
      s->typingEnd = std::string::npos;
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
      s->selStart = Utf8Floor(w->text, std::min<size_t>(wParam, w->text.size()));
      s->selEnd = Utf8Floor(w->text, std::min<size_t>(static_cast<size_t>(lParam), w->text.size()));
      s->typingEnd = std::string::npos;
      return 0;
  }
  return DefWindowProcA(h, msg, wParam, lParam);
}

}  // namespace win::detail
