// Decoding and checking the page's input, and posting it to the UI thread.
#include "web/input_decoder.h"

#include <nlohmann/json.hpp>

#include "win/control_defs.h"
#include "win/menu.h"
#include "win/observe.h"

namespace web {
namespace {

using nlohmann::json;
using Type = InputEvent::Type;
using win::ControlKind;

// Walks the control tree depth first and files every control, children included, under its own
// handle. List views take their item count from itemCount and every other kind from the snapshot's
// items. topLevel is not set here, so window-level events such as close or move that name a
// control fail Decode's top-level check.
void AddControls(const std::vector<win::ControlSnapshot>& controls, InputIndex& index) {
  for (const win::ControlSnapshot& c : controls) {
    InputTarget t;
    t.kind = c.kind;
    t.style = c.style;
    t.count = c.kind == ControlKind::kListView ? c.itemCount : static_cast<int>(c.items.size());
    t.columns = static_cast<int>(c.columns.size());
    index.windows[c.hwnd] = std::move(t);
    AddControls(c.children, index);
  }
}

// The popups among menu items (and their own popups), with their item counts.
void AddPopups(const std::vector<win::MenuItemSnapshot>& items, std::map<win::HMENU, int>& out) {
  // Records each item that owns a popup with that popup's item count, then recurses so submenus at
  // any depth are found. A handle met twice keeps the count seen last.
  for (const win::MenuItemSnapshot& item : items) {
    if (item.popup) out[item.popup] = static_cast<int>(item.items.size());
    AddPopups(item.items, out);
  }
}

// The keys a page may send: the dialog manager's keys, editing keys, letters and digits (Alt+
// mnemonics and typing into lists) and the function keys.
bool AllowedKey(win::UINT vk) {
  using namespace win;
  // Letter and digit virtual keys equal their uppercase ASCII codes, so plain character ranges
  // cover them. VK_PACKET is let through here, and Decode then insists that it carries its text.
  if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9') || vk == VK_PACKET) return true;
  // F1 through F12: twelve consecutive codes starting at VK_F1.
  if (vk >= VK_F1 && vk <= VK_F1 + 11) return true;
  switch (vk) {
    case VK_BACK:
    case VK_TAB:
    case VK_RETURN:
    case VK_ESCAPE:
    case VK_SPACE:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_END:
    case VK_HOME:
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
    case VK_INSERT:
    case VK_DELETE: return true;
  }
  // Every other code is refused, including Shift, Ctrl and Alt pressed alone; those arrive only as
  // the event's flags.
  return false;
}

// Field readers: each returns false with a reason when the field is missing or of the wrong type.
bool GetInt(const json& e, const char* name, long long lo, long long hi, long long* out, std::string* why) {
  // Only JSON integers pass: 1.0 or "5" give the must-be-an-integer reason. *out is written only
  // on success.
  auto it = e.find(name);
  if (it == e.end() || !it->is_number_integer()) {
    *why = std::string("\"") + name + "\" must be an integer";
    return false;
  }
  // Unsigned values are clamped to 2^62 before the signed conversion, so a huge value such as
  // 2^64-1 lands above every hi used here and is reported out of range instead of wrapping to a
  // negative number.
  long long v = it->is_number_unsigned()
                    ? static_cast<long long>(std::min<unsigned long long>(it->get<unsigned long long>(), 1ULL << 62))
                    : it->get<long long>();
  if (v < lo || v > hi) {
    *why = std::string("\"") + name + "\" is out of range";
    return false;
  }
  *out = v;
  return true;
}

bool GetBool(const json& e, const char* name, bool* out, std::string* why) {
  auto it = e.find(name);
  // An absent flag leaves *out as the caller initialised it; only a present non-boolean fails.
  if (it == e.end()) return true;  // flags default to false
  if (!it->is_boolean()) {
    *why = std::string("\"") + name + "\" must be true or false";
    return false;
  }
  *out = it->get<bool>();
  return true;
}

// An optional pointer position ("x" and "y" on the screen, both or neither).
bool GetPoint(const json& e, InputEvent* out, std::string* why) {
  // Only when both are absent is the point skipped; with just "x" present, reading "y" fails.
  if (!e.contains("x") && !e.contains("y")) return true;
  long long x = 0, y = 0;
  if (!GetInt(e, "x", 0, 30000, &x, why) || !GetInt(e, "y", 0, 30000, &y, why)) return false;
  out->x = static_cast<int>(x), out->y = static_cast<int>(y);
  return true;
}

bool GetText(const json& e, const char* name, size_t maxBytes, std::string* out, std::string* why) {
  auto it = e.find(name);
  if (it == e.end() || !it->is_string()) {
    *why = std::string("\"") + name + "\" must be a string";
    return false;
  }
  // Read by reference so an oversized string is measured and refused without being copied.
  const std::string& s = it->get_ref<const std::string&>();
  // The limit counts UTF-8 bytes, not characters.
  if (s.size() > maxBytes) {
    *why = std::string("\"") + name + "\" is too long";
    return false;
  }
  // An embedded NUL is refused even when the text is within the size limit.
  if (s.find('\0') != std::string::npos) {
    *why = std::string("\"") + name + "\" holds a NUL character";
    return false;
  }
  *out = s;
  return true;
}

// The code point of a text that is exactly one printable character in well-formed UTF-8 (shortest
// form, no surrogate, not a control character); 0 otherwise.
win::WPARAM OneCharacter(const std::string& text) {
  if (text.empty()) return 0;
  const auto b = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  // The lead byte gives the sequence length: 0xxxxxxx is 1, 110xxxxx is 2, 1110xxxx is 3, 11110xxx
  // is 4. A stray continuation byte or a lead of 0xF8 and up gives 0.
  const size_t n = b(0) < 0x80             ? 1
                   : (b(0) & 0xE0) == 0xC0 ? 2
                   : (b(0) & 0xF0) == 0xE0 ? 3
                   : (b(0) & 0xF8) == 0xF0 ? 4
                                           : 0;
  // The text must be exactly one sequence: "ab" has n = 1 but size 2, so it yields 0.
  if (n == 0 || text.size() != n) return 0;
  // Starts from the payload bits of the lead byte. For "é" (C3 A9) that is 0x03, and the loop
  // gives 0x03 << 6 | 0x29 = 0xE9.
  win::WPARAM cp = n == 1 ? b(0) : n == 2 ? (b(0) & 0x1F) : n == 3 ? (b(0) & 0x0F) : (b(0) & 0x07);
  for (size_t i = 1; i < n; ++i) {
    // Each following byte must be a continuation byte of the form 10xxxxxx.
    if ((b(i) & 0xC0) != 0x80) return 0;
    cp = cp << 6 | (b(i) & 0x3F);
  }
  // kLeast is the smallest code point each length may encode, which rejects overlong forms: C0 80
  // decodes to 0, and 0 is below 0x80.
  static const win::WPARAM kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kLeast[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  // C0 controls, DEL and the C1 range are not printable, so they give 0 as well.
  if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0)) return 0;
  return cp;
}

// The handle must lie in 1..0xFFFFFFFF and be present in the index built from the latest snapshot.
// The returned pointer points into the index and lives only as long as the index does.
const InputTarget* Window(const json& e, const InputIndex& index, win::HWND* hwnd, std::string* why) {
  long long h = 0;
  if (!GetInt(e, "hwnd", 1, 0xFFFFFFFFLL, &h, why)) return nullptr;
  auto it = index.windows.find(static_cast<win::HWND>(h));
  if (it == index.windows.end()) {
    *why = "no such window";
    return nullptr;
  }
  *hwnd = static_cast<win::HWND>(h);
  return &it->second;
}

// An edit takes text unless it is read-only. A combo box takes text unless the low two bits of its
// style equal CBS_DROPDOWNLIST, the list-only kind. Date pickers also take text; every other kind
// refuses it.
bool TakesText(const InputTarget& t) {
  if (t.kind == ControlKind::kEdit) return !(t.style & win::ES_READONLY);
  if (t.kind == ControlKind::kComboBox) return (t.style & 0x3) != win::CBS_DROPDOWNLIST;
  return t.kind == ControlKind::kDateTime;
}

// Dispatches on "type" and fills only the fields that type uses. On failure, out may be partly
// written; DecodeInput then drops it and keeps only why.
bool Decode(const json& e, const InputIndex& index, InputEvent* out, std::string* why) {
  if (!e.is_object()) {
    *why = "an event must be an object";
    return false;
  }
  auto type = e.find("type");
  if (type == e.end() || !type->is_string()) {
    *why = "\"type\" must be a string";
    return false;
  }
  const std::string& name = type->get_ref<const std::string&>();
  long long n = 0;
  const InputTarget* t = nullptr;
  if (name == "click" || name == "focus") {
    out->type = name == "click" ? Type::kClick : Type::kFocus;
    if (!Window(e, index, &out->hwnd, why)) return false;
    // A focus event ignores any x and y; a click may carry an optional point.
    return out->type == Type::kFocus || GetPoint(e, out, why);
  }
  if (name == "text") {
    out->type = Type::kText;
    if (!(t = Window(e, index, &out->hwnd, why))) return false;
    if (!TakesText(*t)) {
      *why = "this control takes no text";
      return false;
    }
    return GetText(e, "text", kMaxTextBytes, &out->text, why);
  }
  if (name == "select") {
    out->type = Type::kSelect;
    if (!(t = Window(e, index, &out->hwnd, why))) return false;
    if (t->kind != ControlKind::kListBox && t->kind != ControlKind::kComboBox && t->kind != ControlKind::kListView &&
        t->kind != ControlKind::kTab) {
      *why = "this control has no items";
      return false;
    }
    // Index runs from 0 to count-1, so on an empty list hi is -1 and every index is out of range.
    if (!GetInt(e, "index", 0, t->count - 1LL, &n, why)) return false;
    out->index = static_cast<int>(n);
    // The && stops at the first bad flag, so why names that flag.
    return GetBool(e, "double", &out->doubleClick, why) && GetBool(e, "toggle", &out->toggle, why);
  }
  if (name == "scroll") {
    out->type = Type::kScroll;
    if (!(t = Window(e, index, &out->hwnd, why))) return false;
    if (t->kind != ControlKind::kListView && t->kind != ControlKind::kListBox) {
      *why = "this control does not scroll";
      return false;
    }
    // Unlike select, std::max lets an empty list still accept top 0.
    if (!GetInt(e, "top", 0, std::max(0, t->count - 1), &n, why)) return false;
    out->index = static_cast<int>(n);
    return true;
  }
  if (name == "key") {
    out->type = Type::kKey;
    // Range-checked first, so only 1..255 ever reaches the allow-list.
    if (!GetInt(e, "vk", 1, 255, &n, why)) return false;
    if (!AllowedKey(static_cast<win::UINT>(n))) {
      *why = "this key is not sent to the program";
      return false;
    }
    out->vk = static_cast<win::UINT>(n);
    if (!GetBool(e, "shift", &out->shift, why) || !GetBool(e, "alt", &out->alt, why) ||
        !GetBool(e, "ctrl", &out->ctrl, why))
      return false;
    // The character the key typed on the user's keyboard (a key sent while a menu is in use types
    // it when the menu has closed before the key arrives); a character with no key of its own
    // comes as VK_PACKET.
    if (e.find("text") == e.end()) {
      if (out->vk == win::VK_PACKET) *why = "a packet key needs its text";
      // Without "text" the event is complete unless it is VK_PACKET, which has no key of its own
      // and so must carry its character.
      return out->vk != win::VK_PACKET;
    }
    std::string text;
    // Four bytes is the longest UTF-8 sequence of one character; anything longer cannot pass
    // OneCharacter.
    if (!GetText(e, "text", 4, &text, why)) return false;
    out->typed = OneCharacter(text);
    if (!out->typed) *why = "\"text\" of a key must be one printable character";
    return out->typed != 0;
  }
  if (name == "char") {
    out->type = Type::kChar;
    // Only bytes below 0x20 are screened: backspace, return and tab pass, and bytes of 0x80 and up
    // are not checked as UTF-8 here.
    if (!GetText(e, "text", kMaxCharBytes, &out->text, why)) return false;
    for (char c : out->text) {
      auto u = static_cast<unsigned char>(c);
      if (u < 0x20 && c != '\b' && c != '\r' && c != '\t') {
        *why = "control characters other than backspace, return and tab are not typed";
        return false;
      }
    }
    return true;
  }
  if (name == "close" || name == "move" || name == "menuhover" || name == "menuchoose" || name == "menuclose" ||
      name == "activate" || name == "minimize" || name == "maximize" || name == "restore" || name == "resize") {
    // Every event of this group must name a top-level window before its own fields are read.
    if (!(t = Window(e, index, &out->hwnd, why))) return false;
    if (!t->topLevel) {
      *why = "not a top-level window";
      return false;
    }
    if (name == "close") {
      out->type = Type::kClose;
      return true;
    }
    if (name == "activate") {
      out->type = Type::kActivate;
      return GetPoint(e, out, why);
    }
    if (name == "minimize" || name == "maximize" || name == "restore") {
      out->type = name == "minimize" ? Type::kMinimize : name == "maximize" ? Type::kMaximize : Type::kRestore;
      return true;
    }
    if (name == "resize") {
      out->type = Type::kResize;
      long long w = 0, h = 0;
      if (!GetInt(e, "width", 1, 30000, &w, why) || !GetInt(e, "height", 1, 30000, &h, why)) return false;
      out->width = static_cast<int>(w), out->height = static_cast<int>(h);
      return true;
    }
    if (name == "move") {
      out->type = Type::kMove;
      long long x = 0, y = 0;
      // x may go down to -2000 while y may not go below 0.
      if (!GetInt(e, "x", -2000, 30000, &x, why) || !GetInt(e, "y", 0, 30000, &y, why)) return false;
      out->x = static_cast<int>(x), out->y = static_cast<int>(y);
      return true;
    }
    // True when a tracked popup menu is open and is owned by the window this event names.
    bool popupOpen = index.popupOwner == out->hwnd && index.popupMenu;
    if (name == "menuclose") {
      out->type = Type::kMenuClose;
      // An open popup takes precedence; otherwise the bar's menu is sent, which may be null.
      out->menu = popupOpen ? index.popupMenu : t->menu;
      return true;
    }
    // With a "menu" field the hover targets an item inside an open popup rather than an entry on
    // the bar.
    if (name == "menuhover" && e.contains("menu")) {
      // An item of an open popup (a drop-down of the bar, a submenu, the tracked popup menu).
      out->type = Type::kMenuHover;
      if (!GetInt(e, "menu", 1, 0xFFFFFFFFLL, &n, why)) return false;
      auto popup = t->popupItems.find(static_cast<win::HMENU>(n));
      // The tracked popup itself is accepted even when it is missing from popupItems.
      bool tracked = popupOpen && static_cast<win::HMENU>(n) == index.popupMenu;
      if (popup == t->popupItems.end() && !tracked) {
        *why = "no such menu";
        return false;
      }
      out->menu = static_cast<win::HMENU>(n);
      // The count comes from popupItems when the menu is found there, else from the tracked popup.
      // For a popup of 5 items, item may be 0..4.
      int count = popup != t->popupItems.end() ? popup->second : index.popupCount;
      if (!GetInt(e, "item", 0, count - 1LL, &n, why)) return false;
      out->index = static_cast<int>(n);
      return true;
    }
    if (name == "menuhover") {
      out->type = Type::kMenuHover;
      if (!t->menu) {
        *why = "the window has no menu bar";
        return false;
      }
      // A bar with no items gives hi -1, so every item is refused.
      if (!GetInt(e, "item", 0, static_cast<long long>(t->menuPopups.size()) - 1, &n, why)) return false;
      out->menu = t->menu;
      out->index = static_cast<int>(n);
      // MF_POPUP tells the receiver that this bar item opens a drop-down rather than running a
      // command.
      out->flags = t->menuPopups[static_cast<size_t>(n)] ? win::MF_POPUP : 0;
      return true;
    }
    // Every other name of the group has returned above, so reaching here means menuchoose.
    out->type = Type::kMenuChoose;
    if (!t->menu && !popupOpen) {
      *why = "the window has no menu";
      return false;
    }
    // Only the id's range is checked; whether that id exists in the menu is not checked here.
    if (!GetInt(e, "id", 1, 0xFFFF, &n, why)) return false;
    out->id = static_cast<win::UINT>(n);
    out->menu = popupOpen ? index.popupMenu : t->menu;
    return true;
  }
  if (name == "screen") {
    out->type = Type::kScreen;
    long long w = 0, h = 0;
    // Screen sizes are held between 320x200 and 16384x16384.
    if (!GetInt(e, "width", 320, 16384, &w, why) || !GetInt(e, "height", 200, 16384, &h, why)) return false;
    out->width = static_cast<int>(w), out->height = static_cast<int>(h);
    return true;
  }
  if (name == "alt") {
    out->type = Type::kAlt;
    return true;
  }
  if (name == "colwidth") {
    out->type = Type::kColumnWidth;
    if (!(t = Window(e, index, &out->hwnd, why))) return false;
    if (t->kind != ControlKind::kListView) {
      *why = "this control has no columns";
      return false;
    }
    long long w = 0;
    // The column must be one of the list view's columns; a list view with none refuses every
    // column.
    if (!GetInt(e, "column", 0, t->columns - 1LL, &n, why) || !GetInt(e, "width", 0, 30000, &w, why)) return false;
    out->index = static_cast<int>(n), out->width = static_cast<int>(w);
    return true;
  }
  if (name == "caret") {  // the caret or selection the user placed in an edit (byte offsets)
    out->type = Type::kCaret;
    if (!(t = Window(e, index, &out->hwnd, why))) return false;
    if (t->kind != ControlKind::kEdit) {
      *why = "this control has no caret";
      return false;
    }
    long long a = 0, b = 0;
    // Start and end are each bounded on their own; they are not required to be in order.
    if (!GetInt(e, "start", 0, kMaxTextBytes, &a, why) || !GetInt(e, "end", 0, kMaxTextBytes, &b, why)) return false;
    // InputEvent has no end field, so width carries the end offset to PostCaret.
    out->index = static_cast<int>(a), out->width = static_cast<int>(b);
    return true;
  }
  if (name == "selectall") {  // Ctrl+A: the whole text of the edit that has the focus
    out->type = Type::kSelectAll;
    return true;
  }
  if (name == "check") {  // a date picker's "none" check box
    out->type = Type::kDateCheck;
    if (!(t = Window(e, index, &out->hwnd, why))) return false;
    if (t->kind != ControlKind::kDateTime) {
      *why = "this control has no check box";
      return false;
    }
    // open is reused to carry the checked state; it is reset so a failed read leaves false.
    out->open = false;
    auto it = e.find("checked");
    if (it == e.end() || !it->is_boolean()) {
      *why = "\"checked\" must be true or false";
      return false;
    }
    out->open = it->get<bool>();
    return true;
  }
  if (name == "calendar" || name == "calmonth" || name == "calpick") {
    if (!(t = Window(e, index, &out->hwnd, why))) return false;
    if (t->kind != ControlKind::kDateTime) {
      *why = "this control has no calendar";
      return false;
    }
    if (name == "calendar") {
      out->type = Type::kCalendar;
      return GetBool(e, "open", &out->open, why);
    }
    out->type = name == "calmonth" ? Type::kCalendarMonth : Type::kCalendarPick;
    // d starts at 1, so a calmonth event carries day 1.
    long long y = 0, m = 0, d = 1;
    if (!GetInt(e, "year", 1601, 9999, &y, why) || !GetInt(e, "month", 1, 12, &m, why)) return false;
    // The day is checked against 1..31 only, not against the length of the month.
    if (out->type == Type::kCalendarPick && !GetInt(e, "day", 1, 31, &d, why)) return false;
    out->year = static_cast<int>(y), out->month = static_cast<int>(m), out->day = static_cast<int>(d);
    return true;
  }
  *why = "unknown event type";
  return false;
}

}  // namespace

// Builds the lookup that Decode validates against, from one snapshot. Each top-level window is
// filed as a kCustom target marked topLevel, with its bar menu, and its controls follow under
// their own handles.
InputIndex BuildInputIndex(const win::UiSnapshot& s) {
  InputIndex index;
  for (const win::WindowSnapshot& w : s.windows) {
    InputTarget t;
    t.kind = ControlKind::kCustom;
    t.style = w.style;
    t.topLevel = true;
    t.menu = w.menu;
    for (const win::MenuItemSnapshot& item : w.menuBar)
      t.menuPopups.push_back(!item.separator && (item.id == 0 || !item.items.empty()));
    AddPopups(w.menuBar, t.popupItems);
    index.windows[w.hwnd] = std::move(t);
    AddControls(w.controls, index);
  }
  // When a tracked popup is open, its submenus join the owner's popupItems so that hovers into
  // them pass Decode.
  if (s.popupMenu.present) {
    index.popupOwner = s.popupMenu.owner;
    index.popupMenu = s.popupMenu.menu;
    index.popupCount = static_cast<int>(s.popupMenu.items.size());
    // If the owner is not among the windows, the submenus are not registered, but popupOwner and
    // popupMenu are still set.
    if (auto owner = index.windows.find(s.popupMenu.owner); owner != index.windows.end())
      AddPopups(s.popupMenu.items, owner->second.popupItems);
  }
  return index;
}

DecodeResult DecodeInput(std::string_view body, const InputIndex& index) {
  DecodeResult r;
  // Size is checked before parsing so an oversized body is never parsed.
  if (body.size() > kMaxBodyBytes) {
    r.error = "the body is too large";
    return r;
  }
  // Deeper nesting than any event needs is refused while parsing: the callback drops every value
  // below the limit, so a hostile document never becomes a deep tree.
  bool tooDeep = false;
  // Returning false discards the value. Once tooDeep is set, every later value is discarded too,
  // so the rest of the body never builds a tree.
  json::parser_callback_t limitDepth = [&tooDeep](int depth, json::parse_event_t event, json&) {
    if ((event == json::parse_event_t::object_start || event == json::parse_event_t::array_start) &&
        depth >= kMaxJsonDepth) {
      tooDeep = true;
      return false;
    }
    return !tooDeep;
  };
  // With exceptions off, malformed input yields a discarded value instead of throwing.
  json doc = json::parse(body.begin(), body.end(), limitDepth, /*allow_exceptions=*/false);
  // Checked before is_discarded so the depth reason wins over the generic not-JSON one.
  if (tooDeep) {
    r.error = "the body is nested too deeply";
    return r;
  }
  if (doc.is_discarded()) {
    r.error = "the body is not JSON";
    return r;
  }
  if (!doc.is_object()) {
    r.error = "the body must be an object";
    return r;
  }
  // A batch {"events": [...]} or a single event; the document is read in place, never copied.
  const json* events = nullptr;
  if (auto it = doc.find("events"); it != doc.end()) {
    if (!it->is_array()) {
      r.error = "\"events\" must be an array";
      return r;
    }
    events = &*it;
  }
  // A lone event counts as a batch of one.
  size_t count = events ? events->size() : 1;
  if (count > kMaxEvents) {
    r.error = "too many events in one batch";
    return r;
  }
  // ok means the envelope was valid; bad events are listed in rejected by position and do not fail
  // the batch.
  r.ok = true;
  size_t charBytes = 0;
  for (size_t i = 0; i < count; ++i) {
    InputEvent e;
    std::string why;
    // A lone event always reports position 0.
    if (!Decode(events ? (*events)[i] : doc, index, &e, &why)) {
      r.rejected.emplace_back(i, why);
      continue;
    }
    // Typing arrives a few characters per request; more than this in one batch is a flood that
    // would hold the UI thread for as long as its messages take.
    if (e.type == Type::kChar && (charBytes += e.text.size()) > kMaxCharsPerBatch) {
      // The refused event's bytes are taken back out of the total so later, smaller ones may still
      // fit. With a limit of 10, say, events of 8, 5 and 2 bytes give: 8 accepted, 13 refused and
      // the total back to 8, then 10 accepted.
      charBytes -= e.text.size();
      r.rejected.emplace_back(i, "too many characters in one batch");
      continue;
    }
    r.events.push_back(std::move(e));
  }
  return r;
}

// Posts the events in batch order and checks nothing itself; it expects the events DecodeInput
// produced.
void PostInput(const std::vector<InputEvent>& events) {
  using namespace win;
  for (const InputEvent& e : events) {
    switch (e.type) {
      case Type::kClick: PostClick(e.hwnd, e.x, e.y); break;
      case Type::kFocus: PostFocus(e.hwnd); break;
      case Type::kText: PostTextInput(e.hwnd, e.text); break;
      case Type::kSelect: PostSelect(e.hwnd, e.index, e.doubleClick, e.toggle); break;
      case Type::kScroll: PostScroll(e.hwnd, e.index); break;
      case Type::kKey:
        // Modifiers go down in the order Shift, Ctrl, Alt and come up in reverse, around the key.
        // Ctrl+Shift+S posts Shift down, Ctrl down, S down, S up, Ctrl up, Shift up.
        if (e.shift) PostKey(VK_SHIFT, true);
        if (e.ctrl) PostKey(VK_CONTROL, true);
        if (e.alt) PostKey(VK_MENU, true);
        // The typed character rides only on the key-down.
        PostKey(e.vk, true, e.alt, e.typed);
        PostKey(e.vk, false, e.alt);
        if (e.alt) PostKey(VK_MENU, false);
        if (e.ctrl) PostKey(VK_CONTROL, false);
        if (e.shift) PostKey(VK_SHIFT, false);
        break;
      case Type::kChar: PostCharacters(e.text); break;
      case Type::kCaret: PostCaret(e.hwnd, e.index, e.width); break;
      case Type::kDateCheck: PostDateCheck(e.hwnd, e.open); break;
      case Type::kSelectAll: PostSelectAll(); break;
      case Type::kClose: PostCloseRequest(e.hwnd); break;
      case Type::kMove: PostMove(e.hwnd, e.x, e.y); break;
      case Type::kMenuHover: PostMenuHover(e.hwnd, e.menu, static_cast<UINT>(e.index), e.flags); break;
      case Type::kMenuChoose: PostMenuChoose(e.hwnd, e.menu, e.id); break;
      case Type::kMenuClose: PostMenuClose(e.hwnd); break;
      case Type::kActivate: PostActivate(e.hwnd, e.x, e.y); break;
      case Type::kMinimize: PostMinimize(e.hwnd); break;
      case Type::kMaximize: PostMaximize(e.hwnd); break;
      case Type::kRestore: PostRestore(e.hwnd); break;
      case Type::kResize: PostResize(e.hwnd, e.width, e.height); break;
      case Type::kScreen: PostScreenSize(e.width, e.height); break;
      case Type::kColumnWidth: PostColumnWidth(e.hwnd, e.index, e.width); break;
      case Type::kCalendar: PostCalendar(e.hwnd, e.open); break;
      case Type::kCalendarMonth: PostCalendarMonth(e.hwnd, e.year, e.month); break;
      case Type::kCalendarPick: PostCalendarPick(e.hwnd, e.year, e.month, e.day); break;
      case Type::kAlt:  // pressed and released alone: the menu bar's key
        // Both posts set the Alt flag so the pair reads as a bare Alt press.
        PostKey(VK_MENU, true, true);
        PostKey(VK_MENU, false, true);
        break;
    }
  }
}

}  // namespace web
