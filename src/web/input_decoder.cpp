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

void AddControls(const std::vector<win::ControlSnapshot>& controls, InputIndex& index) {
  for (const win::ControlSnapshot& c : controls) {
    InputTarget t;
    t.kind = c.kind;
    t.style = c.style;
    t.count = c.kind == "listview" ? c.itemCount : static_cast<int>(c.items.size());
    index.windows[c.hwnd] = std::move(t);
    AddControls(c.children, index);
  }
}

// The keys a page may send: the dialog manager's keys, editing keys, letters and digits (Alt+
// mnemonics and typing into lists) and the function keys.
bool AllowedKey(win::UINT vk) {
  using namespace win;
  if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) return true;
  if (vk >= VK_F1 && vk <= VK_F1 + 11) return true;
  switch (vk) {
    case VK_BACK: case VK_TAB: case VK_RETURN: case VK_ESCAPE: case VK_SPACE: case VK_PRIOR:
    case VK_NEXT: case VK_END: case VK_HOME: case VK_LEFT: case VK_UP: case VK_RIGHT:
    case VK_DOWN: case VK_INSERT: case VK_DELETE:
      return true;
  }
  return false;
}

// Field readers: each returns false with a reason when the field is missing or of the wrong type.
bool GetInt(const json& e, const char* name, long long lo, long long hi, long long* out, std::string* why) {
  auto it = e.find(name);
  if (it == e.end() || !it->is_number_integer()) {
    *why = std::string("\"") + name + "\" must be an integer";
    return false;
  }
  long long v = it->is_number_unsigned() ? static_cast<long long>(std::min<unsigned long long>(it->get<unsigned long long>(), 1ULL << 62))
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
  if (it == e.end()) return true;  // flags default to false
  if (!it->is_boolean()) {
    *why = std::string("\"") + name + "\" must be true or false";
    return false;
  }
  *out = it->get<bool>();
  return true;
}

bool GetText(const json& e, const char* name, size_t maxBytes, std::string* out, std::string* why) {
  auto it = e.find(name);
  if (it == e.end() || !it->is_string()) {
    *why = std::string("\"") + name + "\" must be a string";
    return false;
  }
  const std::string& s = it->get_ref<const std::string&>();
  if (s.size() > maxBytes) {
    *why = std::string("\"") + name + "\" is too long";
    return false;
  }
  if (s.find('\0') != std::string::npos) {
    *why = std::string("\"") + name + "\" holds a NUL character";
    return false;
  }
  *out = s;
  return true;
}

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

bool TakesText(const InputTarget& t) {
  if (t.kind == "edit") return !(t.style & win::ES_READONLY);
  if (t.kind == "combobox") return (t.style & 0x3) != win::CBS_DROPDOWNLIST;
  return t.kind == "datetime";
}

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
    return Window(e, index, &out->hwnd, why) != nullptr;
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
    if (t->kind != "listbox" && t->kind != "combobox" && t->kind != "listview" && t->kind != "tab") {
      *why = "this control has no items";
      return false;
    }
    if (!GetInt(e, "index", 0, t->count - 1LL, &n, why)) return false;
    out->index = static_cast<int>(n);
    return GetBool(e, "double", &out->doubleClick, why) && GetBool(e, "toggle", &out->toggle, why);
  }
  if (name == "scroll") {
    out->type = Type::kScroll;
    if (!(t = Window(e, index, &out->hwnd, why))) return false;
    if (t->kind != "listview" && t->kind != "listbox") {
      *why = "this control does not scroll";
      return false;
    }
    if (!GetInt(e, "top", 0, std::max(0, t->count - 1), &n, why)) return false;
    out->index = static_cast<int>(n);
    return true;
  }
  if (name == "key") {
    out->type = Type::kKey;
    if (!GetInt(e, "vk", 1, 255, &n, why)) return false;
    if (!AllowedKey(static_cast<win::UINT>(n))) {
      *why = "this key is not sent to the program";
      return false;
    }
    out->vk = static_cast<win::UINT>(n);
    return GetBool(e, "shift", &out->shift, why) && GetBool(e, "alt", &out->alt, why) &&
           GetBool(e, "ctrl", &out->ctrl, why);
  }
  if (name == "char") {
    out->type = Type::kChar;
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
  if (name == "close" || name == "move" || name == "menuhover" || name == "menuchoose" || name == "menuclose") {
    if (!(t = Window(e, index, &out->hwnd, why))) return false;
    if (!t->topLevel) {
      *why = "not a top-level window";
      return false;
    }
    if (name == "close") {
      out->type = Type::kClose;
      return true;
    }
    if (name == "move") {
      out->type = Type::kMove;
      long long x = 0, y = 0;
      if (!GetInt(e, "x", -2000, 30000, &x, why) || !GetInt(e, "y", 0, 30000, &y, why)) return false;
      out->x = static_cast<int>(x), out->y = static_cast<int>(y);
      return true;
    }
    bool popupOpen = index.popupOwner == out->hwnd && index.popupMenu;
    if (name == "menuclose") {
      out->type = Type::kMenuClose;
      out->menu = popupOpen ? index.popupMenu : t->menu;
      return true;
    }
    if (name == "menuhover") {
      out->type = Type::kMenuHover;
      if (!t->menu) {
        *why = "the window has no menu bar";
        return false;
      }
      if (!GetInt(e, "item", 0, static_cast<long long>(t->menuPopups.size()) - 1, &n, why)) return false;
      out->menu = t->menu;
      out->index = static_cast<int>(n);
      out->flags = t->menuPopups[static_cast<size_t>(n)] ? win::MF_POPUP : 0;
      return true;
    }
    out->type = Type::kMenuChoose;
    if (!t->menu && !popupOpen) {
      *why = "the window has no menu";
      return false;
    }
    if (!GetInt(e, "id", 1, 0xFFFF, &n, why)) return false;
    out->id = static_cast<win::UINT>(n);
    out->menu = popupOpen ? index.popupMenu : t->menu;
    return true;
  }
  *why = "unknown event type";
  return false;
}

}  // namespace

InputIndex BuildInputIndex(const win::UiSnapshot& s) {
  InputIndex index;
  for (const win::WindowSnapshot& w : s.windows) {
    InputTarget t;
    t.kind = "window";
    t.style = w.style;
    t.topLevel = true;
    t.menu = w.menu;
    for (const win::MenuItemSnapshot& item : w.menuBar) t.menuPopups.push_back(!item.separator && (item.id == 0 || !item.items.empty()));
    index.windows[w.hwnd] = std::move(t);
    AddControls(w.controls, index);
  }
  if (s.popupMenu.present) {
    index.popupOwner = s.popupMenu.owner;
    index.popupMenu = s.popupMenu.menu;
  }
  return index;
}

DecodeResult DecodeInput(std::string_view body, const InputIndex& index) {
  DecodeResult r;
  if (body.size() > kMaxBodyBytes) {
    r.error = "the body is too large";
    return r;
  }
  json doc = json::parse(body.begin(), body.end(), nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded()) {
    r.error = "the body is not JSON";
    return r;
  }
  const json* events = nullptr;
  json single;
  if (doc.is_object() && doc.contains("events")) {
    events = &doc["events"];
    if (!events->is_array()) {
      r.error = "\"events\" must be an array";
      return r;
    }
  } else if (doc.is_object()) {
    single = json::array({doc});
    events = &single;
  } else {
    r.error = "the body must be an object";
    return r;
  }
  if (events->size() > kMaxEvents) {
    r.error = "too many events in one batch";
    return r;
  }
  r.ok = true;
  for (size_t i = 0; i < events->size(); ++i) {
    InputEvent e;
    std::string why;
    if (Decode((*events)[i], index, &e, &why))
      r.events.push_back(std::move(e));
    else
      r.rejected.emplace_back(i, why);
  }
  return r;
}

void PostInput(const std::vector<InputEvent>& events) {
  using namespace win;
  for (const InputEvent& e : events) {
    switch (e.type) {
      case Type::kClick: PostClick(e.hwnd); break;
      case Type::kFocus: PostFocus(e.hwnd); break;
      case Type::kText: PostTextInput(e.hwnd, e.text); break;
      case Type::kSelect: PostSelect(e.hwnd, e.index, e.doubleClick, e.toggle); break;
      case Type::kScroll: PostScroll(e.hwnd, e.index); break;
      case Type::kKey:
        if (e.shift) PostKey(VK_SHIFT, true);
        if (e.ctrl) PostKey(VK_CONTROL, true);
        if (e.alt) PostKey(VK_MENU, true);
        PostKey(e.vk, true, e.alt);
        PostKey(e.vk, false, e.alt);
        if (e.alt) PostKey(VK_MENU, false);
        if (e.ctrl) PostKey(VK_CONTROL, false);
        if (e.shift) PostKey(VK_SHIFT, false);
        break;
      case Type::kChar:
        for (char c : e.text) PostChar(c);
        break;
      case Type::kClose: PostCloseRequest(e.hwnd); break;
      case Type::kMove: PostMove(e.hwnd, e.x, e.y); break;
      case Type::kMenuHover: PostMenuHover(e.hwnd, e.menu, static_cast<UINT>(e.index), e.flags); break;
      case Type::kMenuChoose: PostMenuChoose(e.hwnd, e.menu, e.id); break;
      case Type::kMenuClose: PostMenuClose(e.hwnd); break;
    }
  }
}

}  // namespace web
