// Menu tables, popup tracking and the menu input of displays.
#include "win/menu.h"

#include <map>
#include <vector>

#include "win/message_queue.h"
#include "win/window.h"
#include "win/menu_internal.h"
#include "win/window_internal.h"
#include "win/queue_internal.h"

namespace win {
namespace detail_menu {

// A single function-local static table, created on first call, holds every menu, the window bars
// and the tracking state; the menu calls here and the keyboard code in menu_keyboard.cpp all read
// and change it.
MenuTables& M() {
  static MenuTables m;
  return m;
}

// The pointer goes into the std::map node. Adding other menus leaves it valid, but erasing this
// menu leaves it dangling.
Menu* Get(HMENU h) {
  auto it = M().menus.find(h);
  return it == M().menus.end() ? nullptr : &it->second;
}

}  // namespace detail_menu

namespace {
using namespace detail_menu;

// Finds an item by position or by command (searching popups too).
MenuItem* Locate(HMENU h, UINT item, UINT flags, HMENU* owner = nullptr, int* pos = nullptr) {
  // By command, the search is depth-first in item order, so when an id is repeated the first match
  // wins. Popup items and separators never match an id. owner and pos name the menu that holds the
  // item, which may be a nested popup. For example, id 5 inside the popup at bar position 1 yields
  // that popup's handle and its index there.
  Menu* m = Get(h);
  if (!m) return nullptr;
  // By position, only h's own items count; popups are not searched.
  if (flags & MF_BYPOSITION) {
    if (item >= m->items.size()) return nullptr;
    if (owner) *owner = h;
    if (pos) *pos = static_cast<int>(item);
    return &m->items[item];
  }
  for (size_t i = 0; i < m->items.size(); ++i) {
    MenuItem& it = m->items[i];
    if (!(it.flags & MF_POPUP) && !(it.flags & MF_SEPARATOR) && it.id == item) {
      if (owner) *owner = h;
      if (pos) *pos = static_cast<int>(i);
      return &it;
    }
    if (it.flags & MF_POPUP)
      if (MenuItem* found = Locate(it.popup, item, flags, owner, pos)) return found;
  }
  return nullptr;
}

MenuItem Make(UINT flags, UINT_PTR idOrPopup, const char* text) {
  MenuItem it;
  // MF_BYPOSITION only says how the position argument was meant, so it is not stored on the item.
  it.flags = flags & ~MF_BYPOSITION;
  if (flags & MF_POPUP)
    it.popup = static_cast<HMENU>(idOrPopup);
  else
    it.id = static_cast<UINT>(idOrPopup);
  // Separators never keep text, even when text is given.
  if (!(flags & MF_SEPARATOR) && text) it.text = text;
  return it;
}

HMENU NewMenu(bool popup) {
  // Handles come from a counter starting at 1 and are never reused, so 0 always means no menu.
  HMENU h = M().next++;
  M().menus[h].popup = popup;
  return h;
}

}  // namespace

HMENU CreateMenu() { return NewMenu(false); }
HMENU CreatePopupMenu() { return NewMenu(true); }
BOOL IsMenu(HMENU menu) { return Get(menu) ? TRUE : FALSE; }

BOOL DestroyMenu(HMENU menu) {
  Menu* m = Get(menu);
  if (!m) return FALSE;
  // The popup handles are copied out first because erasing the entry invalidates m; each popup is
  // then destroyed recursively.
  std::vector<HMENU> popups;
  for (const auto& it : m->items)
    if (it.flags & MF_POPUP) popups.push_back(it.popup);
  M().menus.erase(menu);
  for (HMENU p : popups) DestroyMenu(p);
  // Bars that named this menu are cleared. A window's stale menu field still reads as 0, because
  // GetMenu checks that the menu exists.
  for (auto& [hwnd, bar] : M().bars)
    if (bar == menu) bar = 0;
  return TRUE;
}

BOOL AppendMenuA(HMENU menu, UINT flags, UINT_PTR idOrPopup, const char* text) {
  Menu* m = Get(menu);
  // A popup item must name a menu that exists.
  if (!m || ((flags & MF_POPUP) && !Get(static_cast<HMENU>(idOrPopup)))) return FALSE;
  m->items.push_back(Make(flags, idOrPopup, text));
  return TRUE;
}

BOOL InsertMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR idOrPopup, const char* text) {
  // Position 0xFFFFFFFF, or an item that is not found, appends rather than fails.
  if (position == 0xFFFFFFFF) return AppendMenuA(menu, flags, idOrPopup, text);
  HMENU owner = 0;
  int pos = 0;
  if (!Locate(menu, position, flags, &owner, &pos)) return AppendMenuA(menu, flags, idOrPopup, text);
  // The new item goes before the located one, in the menu that holds it.
  Get(owner)->items.insert(Get(owner)->items.begin() + pos, Make(flags, idOrPopup, text));
  return TRUE;
}

BOOL ModifyMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR idOrPopup, const char* text) {
  MenuItem* it = Locate(menu, position, flags);
  if (!it) return FALSE;
  *it = Make(flags, idOrPopup, text);
  return TRUE;
}

BOOL RemoveMenu(HMENU menu, UINT position, UINT flags) {
  HMENU owner = 0;
  int pos = 0;
  if (!Locate(menu, position, flags, &owner, &pos)) return FALSE;
  // The removed popup's menu stays in the table.
  Get(owner)->items.erase(Get(owner)->items.begin() + pos);
  return TRUE;
}

BOOL DeleteMenu(HMENU menu, UINT position, UINT flags) {
  MenuItem* it = Locate(menu, position, flags);
  if (!it) return FALSE;
  // The popup handle is saved first because RemoveMenu erases the item that it points to.
  HMENU popup = (it->flags & MF_POPUP) ? it->popup : 0;
  RemoveMenu(menu, position, flags);
  if (popup) DestroyMenu(popup);
  return TRUE;
}

DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags) {
  MenuItem* it = Locate(menu, item, flags);
  if (!it) return 0xFFFFFFFF;
  // Only the check bit comes back: MF_CHECKED (8) or 0.
  DWORD old = it->flags & MF_CHECKED;
  it->flags = (it->flags & ~MF_CHECKED) | (flags & MF_CHECKED);
  return old;
}

BOOL EnableMenuItem(HMENU menu, UINT item, UINT flags) {
  MenuItem* it = Locate(menu, item, flags);
  // -1 for a missing item.
  if (!it) return -1;
  BOOL old = static_cast<BOOL>(it->flags & (MF_GRAYED | MF_DISABLED));
  it->flags = (it->flags & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
  return old;
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags) {
  MenuItem* it = Locate(menu, item, flags);
  if (!it) return 0xFFFFFFFF;
  if (it->flags & MF_POPUP)
    return MF_POPUP | (it->flags & 0xFF) | (static_cast<UINT>(GetMenuItemCount(it->popup)) << 8);
  return it->flags;
}

int GetMenuItemCount(HMENU menu) {
  Menu* m = Get(menu);
  return m ? static_cast<int>(m->items.size()) : -1;
}

UINT GetMenuItemID(HMENU menu, int position) {
  Menu* m = Get(menu);
  if (!m || position < 0 || position >= static_cast<int>(m->items.size())) return 0xFFFFFFFF;
  const MenuItem& it = m->items[static_cast<size_t>(position)];
  return (it.flags & MF_POPUP) ? 0xFFFFFFFF : it.id;
}

HMENU GetSubMenu(HMENU menu, int position) {
  Menu* m = Get(menu);
  if (!m || position < 0 || position >= static_cast<int>(m->items.size())) return 0;
  const MenuItem& it = m->items[static_cast<size_t>(position)];
  return (it.flags & MF_POPUP) ? it.popup : 0;
}

int GetMenuStringA(HMENU menu, UINT item, char* buffer, int size, UINT flags) {
  MenuItem* it = Locate(menu, item, flags);
  if (!it) return 0;
  // With no buffer the full length is returned. Otherwise the text is cut to size - 1 characters
  // and terminated, and the count returned leaves out the terminator. For example, "Open" with
  // size 3 gives "Op" and returns 2.
  if (!buffer || size <= 0) return static_cast<int>(it->text.size());
  int n = std::min<int>(size - 1, static_cast<int>(it->text.size()));
  it->text.copy(buffer, static_cast<size_t>(n));
  buffer[n] = 0;
  return n;
}

BOOL SetMenu(HWND hwnd, HMENU menu) {
  detail::Window* w = detail::Find(hwnd);
  // Child windows cannot carry a bar. A menu of 0 removes the bar.
  if (!w || (w->style & WS_CHILD) || (menu && !Get(menu))) return FALSE;
  RECT before;
  GetClientRect(hwnd, &before);
  w->menu = menu;
  M().bars[hwnd] = menu;
  // A bar that appears or goes away changes the client area: the window hears of its new size
  // (children such as a status bar keep to its bottom), unless it is minimised.
  RECT after;
  GetClientRect(hwnd, &after);
  // The client height measured before and after decides whether WM_SIZE is sent. Its lParam
  // carries the new client width and height, each cut to 16 bits.
  if (after.Height() != before.Height() && !w->minimized) {
    w->needsPaint = true;
    WPARAM kind = (w->style & WS_MAXIMIZE) ? SIZE_MAXIMIZED : SIZE_RESTORED;
    SendMessageA(hwnd, WM_SIZE, kind, MAKELPARAM(static_cast<WORD>(after.right), static_cast<WORD>(after.bottom)));
  }
  return TRUE;
}

HMENU GetMenu(HWND hwnd) {
  detail::Window* w = detail::Find(hwnd);
  return w && !(w->style & WS_CHILD) && Get(w->menu) ? w->menu : 0;
}

// Nothing is redrawn here; only the window is checked.
BOOL DrawMenuBar(HWND hwnd) { return detail::Find(hwnd) ? TRUE : FALSE; }

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND hwnd, const RECT*) {
  MenuTables& t = M();
  // Only one popup can be tracked at a time; a nested call returns FALSE.
  if (!Get(menu) || !IsWindow(hwnd) || t.tracked) return FALSE;
  t.tracked = menu;
  t.trackOwner = hwnd;
  t.trackAt = POINT{x, y};
  t.trackDone = false;
  t.trackResult = 0;
  if (!(flags & TPM_NONOTIFY)) {
    SendMessageA(hwnd, WM_ENTERMENULOOP, TRUE, 0);
    SendMessageA(hwnd, WM_INITMENUPOPUP, menu, 0);
  }
  // The notifications above may destroy the owner.
  if (!IsWindow(hwnd)) {
    t.tracked = 0, t.trackOwner = 0;
    return FALSE;
  }
  // A popup mode starts with the popup as its only open level. The loop ends when trackDone is set
  // by a choice, a close, Esc, or the owner being forgotten.
  detail_menu::EnterMode(hwnd, menu, false);
  RunModalLoop([] { return M().trackDone; }, MSGF_MENU, 0);
  // The mode is left only if it still belongs to this popup; a bar mode entered meanwhile stays.
  if (t.mode.owner == hwnd && !t.mode.bar) detail_menu::LeaveMode(false);
  UINT result = t.trackResult;
  t.tracked = 0;
  t.trackOwner = 0;
  if (IsWindow(hwnd) && !(flags & TPM_NONOTIFY)) {
    SendMessageA(hwnd, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
    SendMessageA(hwnd, WM_EXITMENULOOP, TRUE, 0);
  }
  if (flags & TPM_RETURNCMD) return static_cast<BOOL>(result);
  // A result of 0 means nothing was chosen, and no WM_COMMAND is posted.
  if (result && IsWindow(hwnd)) detail::PostAheadOfInput(hwnd, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(result), 0), 0);
  return TRUE;
}

namespace detail {

void ForgetMenuOwner(HWND hwnd) {
  // A dying owner ends its popup's modal loop.
  if (M().trackOwner == hwnd) M().trackDone = true;
  if (M().mode.owner == hwnd) detail_menu::LeaveMode(false);
  auto it = M().bars.find(hwnd);
  if (it == M().bars.end()) return;
  HMENU bar = it->second;
  // The bar entry is erased before the menu is destroyed, so DestroyMenu's scan of the bars no
  // longer finds it.
  M().bars.erase(it);
  if (bar) DestroyMenu(bar);  // a window's menu bar dies with it
}

LRESULT MenuInput(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  MenuTables& t = M();
  // For hover, lParam carries the menu the pointer is over.
  HMENU menu = static_cast<HMENU>(lParam);
  bool tracking = t.tracked && t.trackOwner == hwnd;
  switch (msg) {
    case WM_INPUT_MENUHOVER: detail_menu::Hover(hwnd, menu, LOWORD(wParam)); return 0;
    case WM_INPUT_MENUCHOOSE: {
      UINT id = static_cast<UINT>(wParam);
      // While a popup is tracked, its commands are searched instead of the bar.
      HMENU root = tracking ? t.tracked : GetMenu(hwnd);
      MenuItem* it = root ? Locate(root, id, MF_BYCOMMAND) : nullptr;
      // Unknown or disabled ids are ignored, with no beep.
      if (!it || (it->flags & (MF_GRAYED | MF_DISABLED))) return 0;  // nothing happens
      if (tracking) {
        t.trackResult = id;
        t.trackDone = true;
        detail_menu::LeaveMode(false);
        return 0;
      }
      // LeaveMode(true) sends the closing WM_MENUSELECT itself and, for a bar, WM_EXITMENULOOP.
      // Without a mode, only the closing WM_MENUSELECT is sent.
      if (t.mode.owner == hwnd) {
        detail_menu::LeaveMode(true);
      } else {
        SendMessageA(hwnd, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
      }
      // The closing messages may have destroyed the window.
      if (IsWindow(hwnd)) detail::PostAheadOfInput(hwnd, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), 0), 0);
      return 0;
    }
    case WM_INPUT_MENUCLOSE:
      if (tracking) {
        t.trackDone = true;
        detail_menu::LeaveMode(false);
        return 0;
      }
      if (t.mode.owner == hwnd)
        detail_menu::LeaveMode(true);
      else
        SendMessageA(hwnd, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
      return 0;
    case WM_INPUT_MENUKEY: return MenuKey(hwnd, wParam, lParam);
  }
  return 0;
}

// The items of a menu for the snapshot.
std::vector<MenuItemSnapshot> DescribeMenu(HMENU menu) {
  std::vector<MenuItemSnapshot> out;
  Menu* m = Get(menu);
  if (!m) return out;
  for (const MenuItem& it : m->items) {
    MenuItemSnapshot s;
    s.text = it.text;
    // Popup items report id 0; their items are described recursively.
    s.id = (it.flags & MF_POPUP) ? 0 : it.id;
    s.separator = (it.flags & MF_SEPARATOR) != 0;
    s.checked = (it.flags & MF_CHECKED) != 0;
    s.enabled = !(it.flags & (MF_GRAYED | MF_DISABLED));
    if (it.flags & MF_POPUP) {
      s.items = DescribeMenu(it.popup);
      s.popup = it.popup;  // the display names it when the pointer moves over its items
    }
    out.push_back(std::move(s));
  }
  return out;
}

bool TrackedPopup(HMENU* menu, HWND* owner, POINT* at) {
  // When nothing is tracked, the outputs are left untouched.
  if (!M().tracked) return false;
  *menu = M().tracked, *owner = M().trackOwner, *at = M().trackAt;
  return true;
}

}  // namespace detail
}  // namespace win
