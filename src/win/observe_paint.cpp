// What the program painted, for snapshots: WM_PAINT of windows of its own classes and of dialogs
// (when invalidated), owner-drawn controls and menu items (WM_MEASUREITEM / WM_DRAWITEM at every
// snapshot), icons, and the table of the images a snapshot refers to.
#include <set>

#include "win/control_defs.h"
#include "win/images.h"
#include "win/menu.h"
#include "win/menu_internal.h"
#include "win/message_queue.h"
#include "win/message_box.h"
#include "win/paint.h"
#include "win/window_internal.h"

namespace win::detail {

void PaintWindow(HWND h, std::vector<PaintOp>& out) {
  Window* w = Find(h);
  if (!w) return;
  if (w->needsPaint) {
    w->needsPaint = false;  // a procedure that never validates is not asked again and again
    SendMessageA(h, WM_PAINT, 0, 0);
    if (!(w = Find(h))) return;
  }
  out = w->paint;
}

void PaintOwnerDraw(HWND h, ControlSnapshot& out) {
  Window* w = Find(h);
  if (!w || !w->parent) return;
  DWORD st = w->style;
  const ControlKind kind = KindOf(*w);
  bool button = kind == ControlKind::kButton && (st & BS_TYPEMASK) == BS_OWNERDRAW;
  bool label = kind == ControlKind::kStatic && (st & SS_TYPEMASK) == SS_OWNERDRAW;
  if (!button && !label) {
    if (out.role == "custom" || out.role == "dialog") PaintWindow(h, out.paint);
    return;
  }
  DRAWITEMSTRUCT di;
  di.CtlType = button ? ODT_BUTTON : ODT_STATIC;
  di.CtlID = static_cast<UINT>(w->id);
  di.itemAction = ODA_DRAWENTIRE;
  LRESULT state = button ? SendMessageA(h, BM_GETSTATE, 0, 0) : 0;
  di.itemState =
      ((state & BST_PUSHED) ? ODS_SELECTED : 0) | (out.focused ? ODS_FOCUS : 0) | (out.enabled ? 0 : ODS_DISABLED);
  di.hwndItem = h;
  GetClientRect(h, &di.rcItem);
  RecordDrawItem(w->parent, di, out.paint);
}

void PaintMenuItems(HWND owner, HMENU menu, std::vector<MenuItemSnapshot>& items) {
  for (size_t i = 0; i < items.size(); ++i) {
    // The owner may change the menu while it draws: copy what is needed, look it up each time.
    detail_menu::Menu* m = detail_menu::Get(menu);
    if (!m || i >= m->items.size() || !IsWindow(owner)) return;
    const detail_menu::MenuItem it = m->items[i];
    if (it.flags & MF_POPUP) PaintMenuItems(owner, it.popup, items[i].items);
    if (!(it.flags & MF_OWNERDRAW)) continue;
    items[i].ownerDraw = true;
    // The item data of an owner-drawn item is its text (a copy that lives while the item is drawn).
    const std::string text = it.text;
    UINT_PTR data = reinterpret_cast<UINT_PTR>(text.c_str());
    MEASUREITEMSTRUCT mi;
    mi.CtlType = ODT_MENU;
    mi.itemID = it.id;
    mi.itemWidth = 120;
    mi.itemHeight = 18;
    mi.itemData = data;
    SendMessageA(owner, WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&mi));
    if (!IsWindow(owner) || !detail_menu::Get(menu)) return;
    items[i].height = static_cast<int>(mi.itemHeight);
    DRAWITEMSTRUCT di;
    di.CtlType = ODT_MENU;
    di.itemID = it.id;
    di.itemAction = ODA_DRAWENTIRE;
    di.itemState = (items[i].highlighted ? ODS_SELECTED : 0) | ((it.flags & MF_GRAYED) ? ODS_GRAYED : 0) |
                   ((it.flags & MF_DISABLED) ? ODS_DISABLED : 0) | ((it.flags & MF_CHECKED) ? ODS_CHECKED : 0);
    di.hwndItem = static_cast<HWND>(menu);
    di.rcItem = RECT{0, 0, static_cast<LONG>(mi.itemWidth), static_cast<LONG>(mi.itemHeight)};
    di.itemData = data;
    RecordDrawItem(owner, di, items[i].paint);
  }
}

int WindowIcon(const Window& w) {
  HICON icon = w.smallIcon ? w.smallIcon : w.icon ? w.icon : w.cls ? w.cls->icon : 0;
  return icon ? ImageIdOf(icon) : 0;
}

int MessageBoxIcon(UINT type) {
  switch (type & MB_ICONMASK) {
    case MB_ICONHAND: return StandardIcon(IDI_HAND);
    case MB_ICONQUESTION: return StandardIcon(IDI_QUESTION);
    case MB_ICONEXCLAMATION: return StandardIcon(IDI_EXCLAMATION);
    case MB_ICONASTERISK: return StandardIcon(IDI_ASTERISK);
  }
  return 0;
}

namespace {
void Note(std::set<int>& ids, const std::vector<PaintOp>& ops) {
  for (const PaintOp& op : ops)
    if (op.image) ids.insert(op.image);
}
void Note(std::set<int>& ids, const ControlSnapshot& c) {
  if (c.image) ids.insert(c.image);
  Note(ids, c.paint);
  for (const ControlSnapshot& k : c.children) Note(ids, k);
}
void Note(std::set<int>& ids, const std::vector<MenuItemSnapshot>& items) {
  for (const MenuItemSnapshot& m : items) {
    Note(ids, m.paint);
    Note(ids, m.items);
  }
}
}  // namespace

void CollectImages(UiSnapshot& s) {
  std::set<int> ids;
  for (const WindowSnapshot& w : s.windows) {
    if (w.icon) ids.insert(w.icon);
    if (w.messageBox.icon) ids.insert(w.messageBox.icon);
    Note(ids, w.paint);
    Note(ids, w.menuBar);
    for (const ControlSnapshot& c : w.controls) Note(ids, c);
  }
  Note(ids, s.popupMenu.items);
  for (int id : ids) {
    ImageSnapshot img;
    img.id = id;
    if (ImageSize(id, &img.width, &img.height)) s.images.push_back(img);
  }
}

}  // namespace win::detail
