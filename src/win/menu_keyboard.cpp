// Menus in use from the keyboard and the display's pointer: Alt (pressed and released alone) or F10
// selects the menu bar; Left/Right move along the bar (and between open popups), Down or Enter
// opens a popup, Up/Down move in it, Enter chooses (or opens a sub-menu), Esc closes one level, a
// letter chooses the item it marks with "&". Every highlight sends WM_MENUSELECT; leaving sends
// WM_MENUSELECT (0xFFFF, 0) and WM_EXITMENULOOP. While a menu is in use the keys never reach the
// focus window (Enter chooses the item, it does not press the dialog's default button).
#include <cctype>

#include "win/menu_internal.h"
#include "win/message_queue.h"
#include "win/queue_internal.h"
#include "win/window.h"
#include "win/window_internal.h"

namespace win {
namespace detail_menu {
namespace {

MenuMode& Mode() { return M().mode; }

int Count(HMENU menu) {
  Menu* m = Get(menu);
  return m ? static_cast<int>(m->items.size()) : 0;
}

const MenuItem* Item(HMENU menu, int index) {
  Menu* m = Get(menu);
  if (!m || index < 0 || index >= static_cast<int>(m->items.size())) return nullptr;
  return &m->items[static_cast<size_t>(index)];
}

bool Disabled(const MenuItem& it) { return (it.flags & (MF_GRAYED | MF_DISABLED)) != 0; }

void Select(HMENU menu, int index) {
  MenuMode& mode = Mode();
  const MenuItem* it = Item(menu, index);
  if (!it || !IsWindow(mode.owner)) return;
  UINT flags = (it->flags & (MF_POPUP | MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_OWNERDRAW)) | MF_HILITE;
  WORD item = (it->flags & MF_POPUP) ? static_cast<WORD>(index) : static_cast<WORD>(it->id);
  SendMessageA(mode.owner, WM_MENUSELECT, MAKEWPARAM(item, static_cast<WORD>(flags)), static_cast<LPARAM>(menu));
}

// The next item from `from` in direction `step` that is not a separator (wrapping); -1 if none.
int Next(HMENU menu, int from, int step) {
  int n = Count(menu);
  for (int k = 1; k <= n; ++k) {
    int i = ((from + step * k) % n + n) % n;
    if (from < 0 && step > 0) i = k - 1;
    if (from < 0 && step < 0) i = n - k;
    const MenuItem* it = Item(menu, i);
    if (it && !(it->flags & MF_SEPARATOR)) return i;
  }
  return -1;
}

void OpenPopup(HMENU popup, int indexInParent, bool highlightFirst) {
  MenuMode& mode = Mode();
  SendMessageA(mode.owner, WM_INITMENUPOPUP, popup, indexInParent);
  if (!Mode().owner) return;
  mode.open.push_back(MenuMode::Level{popup, -1});
  if (highlightFirst) {
    int first = Next(popup, -1, 1);
    mode.open.back().highlight = first;
    if (first >= 0) Select(popup, first);
  }
}

void Choose(HMENU menu, int index) {
  const MenuItem* it = Item(menu, index);
  if (!it) return;
  if (Disabled(*it)) {
    MessageBeep(0);
    return;
  }
  if (it->flags & MF_POPUP) {  // a sub-menu opens
    HMENU popup = it->popup;
    if (!Mode().owner || Mode().open.empty()) return;
    Mode().open.back().highlight = index;
    OpenPopup(popup, index, true);
    return;
  }
  UINT id = it->id;
  MenuMode& mode = Mode();
  HWND owner = mode.owner;
  if (M().tracked && M().trackOwner == owner) {
    M().trackResult = id;
    M().trackDone = true;
    LeaveMode(false);  // TrackPopupMenu sends the closing messages itself
    return;
  }
  LeaveMode(true);
  if (IsWindow(owner)) detail::PostAheadOfInput(owner, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), 0), 0);
}

// The item whose "&" marks the letter; -1 when none.
int Mnemonic(HMENU menu, char key) {
  key = static_cast<char>(std::tolower(static_cast<unsigned char>(key)));
  for (int i = 0; i < Count(menu); ++i) {
    char m = 0;
    detail::StripMnemonic(Item(menu, i)->text, &m);
    if (m && m == key) return i;
  }
  return -1;
}

void MoveBar(int step) {
  MenuMode& mode = Mode();
  if (!mode.bar) return;
  bool wasOpen = !mode.open.empty();
  int next = Next(mode.root, mode.barIndex, step);
  if (next < 0) return;
  if (wasOpen) {
    mode.open.clear();
    OpenBarItem(next, true);
  } else {
    mode.barIndex = next;
    Select(mode.root, next);
  }
}

void Key(UINT vk) {
  MenuMode& mode = Mode();
  bool inPopup = !mode.open.empty();
  MenuMode::Level* level = inPopup ? &mode.open.back() : nullptr;
  switch (vk) {
    case VK_ESCAPE:
      if (!inPopup) {
        LeaveMode(true);
      } else if (mode.open.size() > 1 || mode.bar) {
        mode.open.pop_back();
        if (mode.open.empty())
          Select(mode.root, mode.barIndex);
        else
          Select(mode.open.back().menu, mode.open.back().highlight);
      } else {  // a tracked popup's only level: the popup closes with no choice
        M().trackDone = true;
        LeaveMode(false);
      }
      return;
    case VK_F10: LeaveMode(true); return;
    case VK_LEFT:
      if (inPopup && mode.open.size() > 1) {
        mode.open.pop_back();
        Select(mode.open.back().menu, mode.open.back().highlight);
      } else {
        MoveBar(-1);
      }
      return;
    case VK_RIGHT: {
      const MenuItem* it = level ? Item(level->menu, level->highlight) : nullptr;
      if (it && (it->flags & MF_POPUP) && !Disabled(*it))
        OpenPopup(it->popup, level->highlight, true);
      else
        MoveBar(1);
      return;
    }
    case VK_UP:
    case VK_DOWN:
      if (!inPopup) {
        if (vk == VK_DOWN) OpenBarItem(mode.barIndex, true);
        return;
      }
      if (int i = Next(level->menu, level->highlight, vk == VK_DOWN ? 1 : -1); i >= 0) {
        level->highlight = i;
        Select(level->menu, i);
      }
      return;
    case VK_RETURN:
    case VK_SPACE:
      if (!inPopup)
        OpenBarItem(mode.barIndex, true);
      else if (level->highlight >= 0)
        Choose(level->menu, level->highlight);
      return;
  }
  if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) {
    HMENU menu = inPopup ? level->menu : mode.root;
    int i = Mnemonic(menu, static_cast<char>(vk));
    if (i < 0) {
      MessageBeep(0);
    } else if (!inPopup && mode.bar) {
      OpenBarItem(i, true);
    } else {
      level->highlight = i;
      Select(menu, i);
      if (Mode().owner) Choose(menu, i);  // unless the owner left the menus meanwhile
    }
  }
}

}  // namespace

void EnterMode(HWND owner, HMENU root, bool bar) {
  MenuMode& mode = Mode();
  if (mode.owner) LeaveMode(true);
  mode = MenuMode{};
  mode.owner = owner;
  mode.root = root;
  mode.bar = bar;
  if (!bar) {
    mode.open.push_back(MenuMode::Level{root, -1});
    return;
  }
  SendMessageA(owner, WM_ENTERMENULOOP, FALSE, 0);
  if (Mode().owner != owner) return;
  SendMessageA(owner, WM_INITMENU, root, 0);
}

void LeaveMode(bool notify) {
  MenuMode& mode = Mode();
  HWND owner = mode.owner;
  bool bar = mode.bar;
  mode = MenuMode{};
  if (!notify || !IsWindow(owner)) return;
  SendMessageA(owner, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
  if (bar && IsWindow(owner)) SendMessageA(owner, WM_EXITMENULOOP, FALSE, 0);
}

void OpenBarItem(int index, bool highlightFirst) {
  MenuMode& mode = Mode();
  const MenuItem* it = Item(mode.root, index);
  if (!mode.bar || !it) return;
  const MenuItem item = *it;  // the owner may change the menu while it is told
  bool already = mode.barIndex == index;
  mode.barIndex = index;
  mode.open.clear();
  if (!already) Select(mode.root, index);
  if ((item.flags & MF_POPUP) && !Disabled(item) && Mode().owner) OpenPopup(item.popup, index, highlightFirst);
}

void Hover(HWND owner, HMENU menu, int index) {
  MenuMode& mode = Mode();
  HMENU bar = GetMenu(owner);
  if (menu == bar && bar) {
    if (mode.owner != owner || !mode.bar) EnterMode(owner, bar, true);
    if (Mode().owner != owner) return;
    if (mode.barIndex != index || mode.open.empty()) OpenBarItem(index, false);
    return;
  }
  if (mode.owner != owner) return;
  for (size_t k = 0; k < mode.open.size(); ++k) {
    if (mode.open[k].menu != menu) continue;
    mode.open.resize(k + 1);  // deeper popups close
    mode.open[k].highlight = index;
    Select(menu, index);
    const MenuItem* it = Item(menu, index);
    if (it && (it->flags & MF_POPUP) && !Disabled(*it) && Mode().owner) OpenPopup(it->popup, index, false);
    return;
  }
}

void MarkState(HMENU menu, std::vector<MenuItemSnapshot>& items) {
  const MenuMode& mode = Mode();
  if (!mode.owner) return;
  int highlight = -1;
  bool barLevel = mode.bar && menu == mode.root;
  if (barLevel) highlight = mode.barIndex;
  for (const MenuMode::Level& l : mode.open)
    if (l.menu == menu) highlight = l.highlight;
  for (size_t i = 0; i < items.size(); ++i) {
    const MenuItem* it = Item(menu, static_cast<int>(i));
    items[i].highlighted = static_cast<int>(i) == highlight;
    if (it && (it->flags & MF_POPUP)) {
      for (const MenuMode::Level& l : mode.open) items[i].open = items[i].open || l.menu == it->popup;
      MarkState(it->popup, items[i].items);
    }
  }
}

}  // namespace detail_menu

namespace detail {
namespace {
constexpr LPARAM kAltAlone = 0x10000;
}  // namespace

// Called as a key message leaves the queue: true when the menu takes it (the message is turned
// into WM_INPUT_MENUKEY to the menu's owner).
bool MenuKeyFilter(MSG& m) {
  using namespace detail_menu;
  MenuTables& t = M();
  UINT msg = m.message;
  bool down = msg == WM_KEYDOWN || msg == WM_SYSKEYDOWN, up = msg == WM_KEYUP || msg == WM_SYSKEYUP;
  if (!down && !up && msg != WM_CHAR && msg != WM_SYSCHAR) return false;
  bool altUp = up && m.wParam == VK_MENU && t.altPending;
  if (down) t.altPending = m.wParam == VK_MENU;
  HWND owner = t.mode.owner;
  if (!owner) {
    HWND active = GetActiveWindow();
    if (!active || !GetMenu(active) || GetCapture()) return false;
    if (!altUp && !(down && m.wParam == VK_F10)) return false;
    owner = active;
  }
  m.lParam = static_cast<LPARAM>(msg) | (altUp ? kAltAlone : 0);
  m.hwnd = owner;
  m.message = WM_INPUT_MENUKEY;
  if (altUp) t.altPending = false;
  return true;
}

LRESULT MenuKey(HWND hwnd, WPARAM key, LPARAM original) {
  using namespace detail_menu;
  MenuMode& mode = M().mode;
  auto msg = static_cast<UINT>(original & 0xFFFF);
  bool down = msg == WM_KEYDOWN || msg == WM_SYSKEYDOWN;
  // Alt pressed and released with no other key between, or F10, enters and leaves the menus.
  bool toggle = (original & kAltAlone) != 0 || (down && key == VK_F10);
  if (!mode.owner) {
    if (!toggle || !GetMenu(hwnd)) return 0;
    EnterMode(hwnd, GetMenu(hwnd), true);
    if (M().mode.owner == hwnd) {  // the first item is highlighted, its popup stays closed
      M().mode.barIndex = Next(GetMenu(hwnd), -1, 1);
      Select(GetMenu(hwnd), M().mode.barIndex);
    }
    return 0;
  }
  if (mode.owner != hwnd) return 0;
  if (toggle) {
    LeaveMode(true);
    return 0;
  }
  if (down) Key(static_cast<UINT>(key));
  return 0;
}

void MenuBarState(HWND top, int* open, bool* active) {
  const detail_menu::MenuMode& mode = detail_menu::M().mode;
  bool mine = mode.owner == top && mode.bar;
  *active = mine;
  *open = mine && !mode.open.empty() ? mode.barIndex : -1;
}

bool MenuMnemonic(HWND top, char key) {
  using namespace detail_menu;
  HMENU bar = GetMenu(top);
  if (!bar || M().mode.owner) return false;
  int i = Mnemonic(bar, key);
  if (i < 0) return false;
  EnterMode(top, bar, true);
  if (M().mode.owner == top) OpenBarItem(i, true);
  return true;
}

}  // namespace detail
}  // namespace win
