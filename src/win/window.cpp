// The window table and the calls on single windows: classes, creation, destruction, the tree,
// attributes, geometry, visibility, enabling, activation and focus.
//
//   1. table and classes   2. create / destroy   3. tree   4. attributes   5. geometry
//   6. show / enable / activate / focus
#include <algorithm>
#include <cctype>
#include <cstring>

#include "sys/text_compare.h"
#include "win/control_defs.h"
#include "win/message_queue.h"
#include "win/metrics.h"
#include "win/window.h"
#include "win/window_internal.h"

namespace win {
namespace detail {

namespace {
// Handles put the slot index in the low 20 bits and a 12-bit generation above it. For example,
// slot 5 at generation 3 is (3 << 20) | 5 = 0x300005. A later window in slot 5 gets generation 4,
// so the old handle no longer matches.
constexpr unsigned kSlotBits = 20;
constexpr unsigned kSlotMask = (1u << kSlotBits) - 1;
// These values are read by ScreenWidth, ScreenHeight and GetSystemMetrics, and changed only
// through SetScreenSize.
int g_screenW = 1280, g_screenH = 1024;
}  // namespace

// Whatever is stored here is moved into the next window CreateWindowExA makes, which leaves this
// empty again.
std::unique_ptr<DialogState> g_pendingDialog;

Table& T() {
  static Table table;
  return table;
}

// Returns null for 0, for a slot past the table, for an empty slot, and for a stale handle whose
// generation differs from that of the window now in the slot.
Window* Find(HWND hwnd) {
  unsigned slot = hwnd & kSlotMask;
  Table& t = T();
  if (hwnd == 0 || slot >= t.slots.size() || !t.slots[slot]) return nullptr;
  Window* w = t.slots[slot].get();
  return w->handle == hwnd ? w : nullptr;
}

// Class names are stored and looked up under this lowercased key, so "Button" and "BUTTON" are the
// same class.
std::string Lower(std::string s) { return varo::sys::LowerAscii(s); }

std::shared_ptr<WindowClass> FindClass(const std::string& name) {
  auto it = T().classes.find(Lower(name));
  return it == T().classes.end() ? nullptr : it->second;
}

// The control object wins over the dialog state, and the dialog state wins over the class kind.
ControlKind KindOf(const Window& w) {
  if (w.control) return w.control->Kind();
  if (w.dialog) return ControlKind::kDialog;
  return w.cls->kind;
}

int ScreenWidth() { return g_screenW; }
int ScreenHeight() { return g_screenH; }

// Walks up through parents only while the window is WS_CHILD, so the walk stops at a top-level
// window and never follows owners. A window counts as its own descendant.
bool IsDescendant(HWND ancestor, HWND hwnd) {
  for (Window* w = Find(hwnd); w; w = (w->style & WS_CHILD) ? Find(w->parent) : nullptr)
    if (w->handle == ancestor) return true;
  return false;
}

// "&&" yields a single '&', and the first other "&x" records 'x' lowercased as the mnemonic. For
// example, "&File && Edit" gives "File & Edit" with mnemonic 'f'. A lone trailing '&' is kept.
std::string StripMnemonic(const std::string& text, char* mnemonic) {
  std::string out;
  if (mnemonic) *mnemonic = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '&' && i + 1 < text.size()) {
      ++i;
      if (text[i] != '&' && mnemonic && !*mnemonic)
        *mnemonic = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i])));
    }
    out += text[i];
  }
  return out;
}

// The frame is metrics::kFrameWidth for a full caption, a dialog frame or a thick frame, or 1 for
// a plain border; a client edge adds 2 more. The top also gets the caption height, and the menu
// bar height for a top-level window with a menu.
RECT FrameInsets(const Window& w) {
  RECT r;
  int f = 0;
  if ((w.style & WS_CAPTION) == WS_CAPTION || (w.style & WS_DLGFRAME) || (w.style & WS_THICKFRAME))
    f = metrics::kFrameWidth;
  else if (w.style & WS_BORDER)
    f = 1;
  if (w.exStyle & WS_EX_CLIENTEDGE) f += 2;
  r.left = r.right = r.bottom = r.top = f;
  if ((w.style & WS_CAPTION) == WS_CAPTION) r.top += metrics::kCaptionHeight;
  if (!(w.style & WS_CHILD) && w.menu) r.top += metrics::kMenuBarHeight;
  return r;
}

// Child rectangles are stored relative to the parent's client area, so the parent's origin is
// added recursively. An unknown handle yields (0,0), which is also how screen coordinates are
// treated.
POINT ClientOrigin(HWND hwnd) {
  POINT p;
  Window* w = Find(hwnd);
  if (!w) return p;
  RECT in = FrameInsets(*w);
  p.x = w->rect.left + in.left;
  p.y = w->rect.top + in.top;
  if (w->style & WS_CHILD) {
    POINT o = ClientOrigin(w->parent);
    p.x += o.x;
    p.y += o.y;
  }
  return p;
}

// wParam packs the control id in the low word and the notification code in the high word; lParam
// is the control's handle.
void NotifyParentCommand(HWND control, WORD code) {
  Window* w = Find(control);
  if (!w || !w->parent) return;
  SendMessageA(w->parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(w->id), code), static_cast<LPARAM>(control));
}

// The header is filled here, so callers only set the fields after NMHDR. Without a parent nothing
// is sent and 0 is returned.
LRESULT NotifyParent(HWND control, NMHDR& header, UINT code) {
  Window* w = Find(control);
  if (!w || !w->parent) return 0;
  header.hwndFrom = control;
  header.idFrom = static_cast<UINT_PTR>(w->id);
  header.code = code;
  return SendMessageA(w->parent, WM_NOTIFY, static_cast<WPARAM>(w->id), reinterpret_cast<LPARAM>(&header));
}

}  // namespace detail

using namespace detail;

// Non-positive and unchanged sizes are ignored. ScreenResized runs only on the UI thread; from
// another thread only the stored size changes.
void SetScreenSize(int width, int height) {
  if (width <= 0 || height <= 0 || (width == g_screenW && height == g_screenH)) return;
  g_screenW = width;
  g_screenH = height;
  if (IsUiThread()) ScreenResized();
}

// ---- 1. Classes ------------------------------------------------------------------------------

ATOM RegisterClassA(const WNDCLASSA* wc) {
  // Fails with 0 when the name or procedure is missing or the name (case-insensitively) is already
  // registered. The returned atom is 0xC000 plus the class count after insertion.
  EnsureInitialised();
  if (!wc || !wc->lpszClassName || !wc->lpfnWndProc) return 0;
  std::string key = Lower(wc->lpszClassName);
  if (T().classes.count(key)) return 0;
  auto cls = std::make_shared<WindowClass>();
  cls->name = wc->lpszClassName;
  cls->proc = wc->lpfnWndProc;
  cls->style = wc->style;
  cls->clsExtra = wc->cbClsExtra;
  cls->wndExtra = wc->cbWndExtra;
  cls->cursor = wc->hCursor;
  cls->background = wc->hbrBackground;
  cls->icon = wc->hIcon;
  // A superclass behaves as the built-in control whose procedure it forwards to.
  for (auto& [name, other] : T().classes)
    if (other->system && other->proc == wc->lpfnWndProc) cls->kind = other->kind;
  T().classes[key] = cls;
  return static_cast<ATOM>(0xC000 + T().classes.size());
}

// Built-in (system) classes cannot be removed.
BOOL UnregisterClassA(const char* className, HINSTANCE) {
  if (!className) return FALSE;
  auto it = T().classes.find(Lower(className));
  if (it == T().classes.end() || it->second->system) return FALSE;
  T().classes.erase(it);  // live windows keep their shared description
  return TRUE;
}

BOOL GetClassInfoA(HINSTANCE, const char* className, WNDCLASSA* out) {
  EnsureInitialised();
  // lpszClassName in the result points into the shared class record's own string.
  auto cls = className ? FindClass(className) : nullptr;
  if (!cls || !out) return FALSE;
  *out = WNDCLASSA{};
  out->style = cls->style;
  out->lpfnWndProc = cls->proc;
  out->cbClsExtra = cls->clsExtra;
  out->cbWndExtra = cls->wndExtra;
  out->hCursor = cls->cursor;
  out->hbrBackground = cls->background;
  out->lpszClassName = cls->name.c_str();
  return TRUE;
}

int GetClassNameA(HWND hwnd, char* buffer, int size) {
  Window* w = Find(hwnd);
  if (!w || !buffer || size <= 0) return 0;
  // Copies at most size-1 characters and always terminates. The return value is the count copied,
  // not the full name length.
  int n = std::min<int>(size - 1, static_cast<int>(w->cls->name.size()));
  std::memcpy(buffer, w->cls->name.data(), n);
  buffer[n] = 0;
  return n;
}

// ---- 2. Create / destroy ---------------------------------------------------------------------

HWND CreateWindowExA(DWORD exStyle, const char* className, const char* windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menuOrId, HINSTANCE instance, void* param) {
  EnsureInitialised();
  auto cls = className ? FindClass(className) : nullptr;
  if (!cls) return 0;
  // A child window needs a live parent, and any nonzero parent given to a top-level window must
  // also exist.
  if ((style & WS_CHILD) && !Find(parent)) return 0;
  if (parent && !Find(parent)) return 0;
  Table& t = T();
  unsigned slot = 0;
  // The search starts at 1 so slot 0 is never used and handle 0 keeps meaning "none".
  for (unsigned i = 1; i < t.slots.size(); ++i)
    if (!t.slots[i]) {
      slot = i;
      break;
    }
  if (!slot) {
    // The table stops growing once a new slot index would no longer fit in the 20 slot bits.
    if (t.slots.size() > kSlotMask) return 0;
    slot = static_cast<unsigned>(t.slots.size());
    t.slots.emplace_back();
    t.generations.push_back(0);
  }
  // The generation wraps within 12 bits and skips 0, so 4095 is followed by 1.
  unsigned gen = (t.generations[slot] + 1) & 0xFFF;
  if (gen == 0) gen = 1;
  t.generations[slot] = gen;
  auto w = std::make_unique<Window>();
  HWND h = (gen << kSlotBits) | slot;
  w->handle = h;
  w->cls = cls;
  w->proc = cls->proc;
  w->style = style;
  w->exStyle = exStyle;
  w->instance = instance;
  w->text = windowName ? windowName : "";
  w->extra.assign(static_cast<size_t>(std::max(0, cls->wndExtra)), 0);
  w->dialog = std::move(g_pendingDialog);
  // With CW_USEDEFAULT for x, the y given is overwritten too, giving (40,40); a default width also
  // forces a height of 480.
  if (x == CW_USEDEFAULT) x = 40, y = 40;
  if (width == CW_USEDEFAULT) width = 640, height = 480;
  w->rect = RECT{x, y, x + width, y + height};
  if (style & WS_CHILD) {
    w->parent = parent;
    // For child windows the menu argument carries the control id.
    w->id = static_cast<int>(static_cast<std::int32_t>(menuOrId));
    Find(parent)->children.push_back(h);
  } else {
    // The owner is always a top-level window: a child passed as parent is replaced by its
    // top-level.
    w->owner = parent ? GetTopLevel(parent) : 0;
    w->menu = menuOrId;
    // Index 0 of topLevels is the top of the z-order, so a new top-level window starts in front.
    t.topLevels.insert(t.topLevels.begin(), h);
  }
  // The window is stored before any message is sent, so Find works inside WM_NCCREATE and
  // WM_CREATE.
  t.slots[slot] = std::move(w);

  CREATESTRUCTA cs;
  cs.lpCreateParams = param;
  cs.hInstance = instance;
  cs.hMenu = menuOrId;
  cs.hwndParent = parent;
  cs.x = x, cs.y = y, cs.cx = width, cs.cy = height;
  cs.style = static_cast<LONG>(style);
  cs.lpszName = windowName;
  cs.lpszClass = className;
  cs.dwExStyle = exStyle;
  // WM_NCCREATE returning 0 or WM_CREATE returning -1 aborts creation. The Find checks cover a
  // procedure that destroyed the window itself.
  if (!SendMessageA(h, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
    DestroyWindow(h);
    return 0;
  }
  if (!Find(h) || SendMessageA(h, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    DestroyWindow(h);
    return 0;
  }
  if (!Find(h)) return 0;
  RECT client;
  GetClientRect(h, &client);
  // The first WM_SIZE reports the client size, which is the window size minus FrameInsets.
  SendMessageA(h, WM_SIZE, SIZE_RESTORED,
               MAKELPARAM(static_cast<WORD>(client.right), static_cast<WORD>(client.bottom)));
  Window* nw = Find(h);
  // Only a top-level window that is visible and enabled becomes active at creation.
  if (nw && !(nw->style & WS_CHILD) && (nw->style & WS_VISIBLE) && !(nw->style & WS_DISABLED)) SetActiveWindow(h);
  return Find(h) ? h : 0;
}

namespace {

// The window gets WM_DESTROY before its children, and its WM_NCDESTROY after theirs. The child
// list is copied because procedures may change it during the walk.
void DestroyRecursive(HWND h) {
  Window* w = Find(h);
  if (!w) return;
  SendMessageA(h, WM_DESTROY, 0, 0);
  w = Find(h);
  if (!w) return;
  std::vector<HWND> kids = w->children;
  for (HWND c : kids) {
    Window* cw = Find(c);
    // Marking a child as destroying first makes a nested DestroyWindow on it return TRUE at once
    // instead of starting a second teardown.
    if (cw && !cw->destroying) {
      cw->destroying = true;
      DestroyRecursive(c);
    }
  }
  SendMessageA(h, WM_NCDESTROY, 0, 0);
}

// After this the slot is empty, so Find fails for this handle and its descendants. Focus, capture
// and activation pointing at them are cleared, and their timers are killed.
void Unlink(HWND h) {
  Window* w = Find(h);
  if (!w) return;
  Table& t = T();
  if (w->style & WS_CHILD) {
    if (Window* p = Find(w->parent)) std::erase(p->children, h);
  } else {
    std::erase(t.topLevels, h);
  }
  for (HWND c : std::vector<HWND>(w->children)) Unlink(c);
  KillTimersOf(h);
  if (t.focus == h) t.focus = 0;
  if (t.capture == h) t.capture = 0;
  if (t.active == h) t.active = 0;
  t.slots[h & kSlotMask].reset();
}

}  // namespace

// A second call during teardown returns TRUE without repeating it. Windows this one owns are
// destroyed first, and focus inside it gets WM_KILLFOCUS before the destroy messages.
BOOL DestroyWindow(HWND hwnd) {
  Window* w = Find(hwnd);
  if (!w) return FALSE;
  if (w->destroying) return TRUE;
  w->destroying = true;
  Table& t = T();
  bool topLevel = !(w->style & WS_CHILD);
  HWND owner = w->owner;
  if (topLevel) {
    for (HWND o : std::vector<HWND>(t.topLevels))
      if (Window* ow = Find(o); ow && ow->owner == hwnd) DestroyWindow(o);
  }
  if (t.focus && IsDescendant(hwnd, t.focus)) {
    HWND old = t.focus;
    SendMessageA(old, WM_KILLFOCUS, 0, 0);
    if (t.focus == old) t.focus = 0;
  }
  bool wasActive = t.active == hwnd;
  DestroyRecursive(hwnd);
  ForgetMenuOwner(hwnd);
  Unlink(hwnd);
  // Activation moves only if this window was active and nothing re-activated during teardown.
  if (topLevel && wasActive && t.active == 0) {
    // Activation passes to the owner, else to the topmost visible, enabled window.
    HWND next = 0;
    if (Window* ow = Find(owner); ow && (ow->style & WS_VISIBLE) && !(ow->style & WS_DISABLED)) next = owner;
    for (HWND c : t.topLevels) {
      if (next) break;
      Window* cw = Find(c);
      if (cw && !cw->destroying && (cw->style & WS_VISIBLE) && !(cw->style & WS_DISABLED)) next = c;
    }
    if (next) SetActiveWindow(next);
  }
  return TRUE;
}

BOOL IsWindow(HWND hwnd) { return Find(hwnd) != nullptr; }

// ---- 3. Tree ---------------------------------------------------------------------------------

HWND GetParent(HWND hwnd) {
  // A child's parent is returned, while for a top-level window the owner is returned.
  Window* w = Find(hwnd);
  if (!w) return 0;
  return (w->style & WS_CHILD) ? w->parent : w->owner;
}

HWND SetParent(HWND child, HWND newParent) {
  Window* w = Find(child);
  Window* p = Find(newParent);
  // Only child windows can be moved. Moving into its own subtree, or onto itself, is refused. The
  // stored rectangle is kept, so it now counts from the new parent's client area.
  if (!w || !p || !(w->style & WS_CHILD) || IsDescendant(child, newParent)) return 0;
  HWND old = w->parent;
  if (Window* op = Find(old)) std::erase(op->children, child);
  w->parent = newParent;
  p->children.push_back(child);
  return old;
}

HWND GetWindow(HWND hwnd, UINT cmd) {
  Window* w = Find(hwnd);
  if (!w) return 0;
  if (cmd == GW_OWNER) return (w->style & WS_CHILD) ? 0 : w->owner;
  if (cmd == GW_CHILD) return w->children.empty() ? 0 : w->children.front();
  // Siblings of a top-level window are the z-order list, whose front is topmost; siblings of a
  // child are its parent's children in insertion order.
  const std::vector<HWND>* list = &T().topLevels;
  if (w->style & WS_CHILD) list = &Find(w->parent)->children;
  if (list->empty()) return 0;
  auto it = std::find(list->begin(), list->end(), hwnd);
  switch (cmd) {
    case GW_HWNDFIRST: return list->front();
    case GW_HWNDLAST: return list->back();
    case GW_HWNDNEXT: return (it == list->end() || it + 1 == list->end()) ? 0 : *(it + 1);
    case GW_HWNDPREV: return (it == list->begin() || it == list->end()) ? 0 : *(it - 1);
  }
  return 0;
}

// The desktop is handle 0, which ClientOrigin and MapWindowPoints treat as the screen.
HWND GetDesktopWindow() { return 0; }

// Unlike IsDescendant, a window is not its own child here.
BOOL IsChild(HWND parent, HWND hwnd) { return parent != hwnd && IsDescendant(parent, hwnd); }

HWND GetTopLevel(HWND hwnd) {
  Window* w = Find(hwnd);
  while (w && (w->style & WS_CHILD)) w = Find(w->parent);
  return w ? w->handle : 0;
}

HWND FindWindowA(const char* className, const char* windowName) {
  // Searches top-level windows front to back and skips ones being destroyed. The class is compared
  // case-insensitively and the title exactly. A null argument matches anything.
  for (HWND h : T().topLevels) {
    Window* w = Find(h);
    if (!w || w->destroying) continue;
    if (className && Lower(className) != Lower(w->cls->name)) continue;
    if (windowName && w->text != windowName) continue;
    return h;
  }
  return 0;
}

// Visits children depth-first, each before its own children. The callback returning FALSE ends the
// whole walk with FALSE.
BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM param) {
  Window* w = Find(parent);
  if (!w || !proc) return FALSE;
  for (HWND c : std::vector<HWND>(w->children)) {
    if (!Find(c)) continue;
    if (!proc(c, param)) return FALSE;
    // A FALSE from the nested walk stops this one only if the child still exists with children,
    // which means the callback stopped inside it; a child that vanished is skipped.
    if (!EnumChildWindows(c, proc, param) && Find(c) && !Find(c)->children.empty()) return FALSE;
  }
  return TRUE;
}

// ---- 4. Attributes ---------------------------------------------------------------------------

namespace {
// True when n bytes starting at index lie inside the window's extra bytes.
bool ExtraRange(const Window& w, int index, size_t n) {
  return index >= 0 && static_cast<size_t>(index) + n <= w.extra.size();
}
}  // namespace

LONG_PTR GetWindowLongPtrA(HWND hwnd, int index) {
  Window* w = Find(hwnd);
  if (!w) return 0;
  // Named indexes come first, and the dialog fields are reachable only on dialog windows. Any
  // other index is a byte offset into the extra bytes.
  switch (index) {
    case GWL_STYLE: return static_cast<LONG_PTR>(w->style);
    case GWL_EXSTYLE: return static_cast<LONG_PTR>(w->exStyle);
    case GWL_ID: return w->id;
    case GWL_USERDATA: return w->userData;
    case GWL_WNDPROC: return reinterpret_cast<LONG_PTR>(w->proc);
    case GWL_HWNDPARENT: return static_cast<LONG_PTR>(GetParent(hwnd));
    case GWL_HINSTANCE: return static_cast<LONG_PTR>(w->instance);
  }
  if (w->dialog) {
    if (index == DWLP_MSGRESULT) return w->dialog->msgResult;
    if (index == DWLP_DLGPROC) return reinterpret_cast<LONG_PTR>(w->dialog->proc);
    if (index == DWLP_USER) return w->dialog->user;
  }
  LONG_PTR v = 0;
  // Up to sizeof(LONG_PTR) bytes are read, fewer near the end, and the rest stay zero. With 12
  // extra bytes, index 8 reads 4 bytes; index 12 or more reads nothing and returns 0.
  size_t n = std::min(sizeof v, w->extra.size() - std::min(w->extra.size(), static_cast<size_t>(std::max(0, index))));
  if (index >= 0 && n > 0) std::memcpy(&v, w->extra.data() + index, n);
  return v;
}

LONG_PTR SetWindowLongPtrA(HWND hwnd, int index, LONG_PTR value) {
  Window* w = Find(hwnd);
  if (!w) return 0;
  // The old value is read through the same lookup, so every branch can return it.
  LONG_PTR old = GetWindowLongPtrA(hwnd, index);
  switch (index) {
    case GWL_STYLE: w->style = static_cast<DWORD>(value); return old;
    case GWL_EXSTYLE: w->exStyle = static_cast<DWORD>(value); return old;
    case GWL_ID: w->id = static_cast<int>(value); return old;
    case GWL_USERDATA: w->userData = value; return old;
    case GWL_WNDPROC: w->proc = reinterpret_cast<WNDPROC>(value); return old;
    case GWL_HWNDPARENT:
      // The owner can be changed only on a top-level window; for a child the call just returns the
      // old value.
      if (!(w->style & WS_CHILD)) w->owner = static_cast<HWND>(value);
      return old;
    case GWL_HINSTANCE: w->instance = static_cast<HINSTANCE>(value); return old;
  }
  if (w->dialog) {
    if (index == DWLP_MSGRESULT) return w->dialog->msgResult = value, old;
    if (index == DWLP_DLGPROC) return w->dialog->proc = reinterpret_cast<DLGPROC>(value), old;
    if (index == DWLP_USER) return w->dialog->user = value, old;
  }
  if (ExtraRange(*w, index, 1)) {
    // The write is cut short at the end of the extra bytes. With 12 bytes and index 8, only the
    // low 4 bytes of value are stored.
    size_t n = std::min(sizeof value, w->extra.size() - static_cast<size_t>(index));
    std::memcpy(w->extra.data() + index, &value, n);
  }
  return old;
}

int GetDlgCtrlID(HWND hwnd) {
  Window* w = Find(hwnd);
  return w ? w->id : 0;
}

BOOL SetWindowTextA(HWND hwnd, const char* text) {
  if (!Find(hwnd)) return FALSE;
  // The text goes through WM_SETTEXT, so the window procedure decides how it is stored. A null
  // text becomes empty.
  return SendMessageA(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : "")) ? TRUE : FALSE;
}

int GetWindowTextA(HWND hwnd, char* buffer, int size) {
  if (!buffer || size <= 0) return 0;
  // The buffer starts empty, so a failed or ignored WM_GETTEXT still leaves a terminated string.
  buffer[0] = 0;
  return static_cast<int>(SendMessageA(hwnd, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLengthA(HWND hwnd) { return static_cast<int>(SendMessageA(hwnd, WM_GETTEXTLENGTH, 0, 0)); }

std::string GetWindowTextString(HWND hwnd) {
  int n = GetWindowTextLengthA(hwnd);
  // One extra byte holds the terminator. The string is then cut to the count actually copied,
  // which may be shorter than the reported length.
  std::string s(static_cast<size_t>(n) + 1, '\0');
  int got = GetWindowTextA(hwnd, s.data(), n + 1);
  s.resize(static_cast<size_t>(std::max(0, got)));
  return s;
}

BOOL SetPropA(HWND hwnd, const char* name, LONG_PTR value) {
  Window* w = Find(hwnd);
  if (!w || !name) return FALSE;
  // Names are exact, case-sensitive keys, and setting one again replaces the value.
  w->props[name] = value;
  return TRUE;
}

LONG_PTR GetPropA(HWND hwnd, const char* name) {
  Window* w = Find(hwnd);
  if (!w || !name) return 0;
  auto it = w->props.find(name);
  return it == w->props.end() ? 0 : it->second;
}

LONG_PTR RemovePropA(HWND hwnd, const char* name) {
  // Returns the value the property had, or 0 if it was absent.
  LONG_PTR v = GetPropA(hwnd, name);
  if (Window* w = Find(hwnd); w && name) w->props.erase(name);
  return v;
}

// ---- 5. Geometry -----------------------------------------------------------------------------

BOOL GetWindowRect(HWND hwnd, RECT* rect) {
  Window* w = Find(hwnd);
  if (!w || !rect) return FALSE;
  *rect = w->rect;
  // Children store rectangles relative to the parent's client area, so the parent's client origin
  // is added to get screen coordinates.
  if (w->style & WS_CHILD) {
    POINT o = ClientOrigin(w->parent);
    rect->left += o.x, rect->right += o.x, rect->top += o.y, rect->bottom += o.y;
  }
  return TRUE;
}

BOOL GetClientRect(HWND hwnd, RECT* rect) {
  Window* w = Find(hwnd);
  if (!w || !rect) return FALSE;
  RECT in = FrameInsets(*w);
  *rect =
      RECT{0, 0, std::max(0, w->rect.Width() - in.left - in.right), std::max(0, w->rect.Height() - in.top - in.bottom)};
  return TRUE;
}

BOOL SetWindowPos(HWND hwnd, HWND, int x, int y, int cx, int cy, UINT flags) {
  Window* w = Find(hwnd);
  if (!w) return FALSE;
  RECT r = w->rect;
  // A move keeps the current size, and a negative new size becomes 0.
  if (!(flags & SWP_NOMOVE)) r = RECT{x, y, x + r.Width(), y + r.Height()};
  if (!(flags & SWP_NOSIZE)) r.right = r.left + std::max(0, cx), r.bottom = r.top + std::max(0, cy);
  bool moved = r.left != w->rect.left || r.top != w->rect.top;
  bool sized = r.Width() != w->rect.Width() || r.Height() != w->rect.Height();
  w->rect = r;
  // The z-order argument is ignored: without SWP_NOZORDER a top-level window is simply brought to
  // the top.
  if (!(flags & SWP_NOZORDER) && !(w->style & WS_CHILD)) BringWindowToTop(hwnd);
  if (flags & SWP_SHOWWINDOW) ShowWindow(hwnd, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
  if (flags & SWP_HIDEWINDOW) ShowWindow(hwnd, SW_HIDE);
  // WM_MOVE and WM_SIZE go out only when position or size actually changed, and after the show or
  // hide step.
  if (moved) SendMessageA(hwnd, WM_MOVE, 0, MAKELPARAM(static_cast<WORD>(r.left), static_cast<WORD>(r.top)));
  if (sized && Find(hwnd)) {
    Find(hwnd)->needsPaint = true;
    RECT c;
    GetClientRect(hwnd, &c);
    SendMessageA(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(static_cast<WORD>(c.right), static_cast<WORD>(c.bottom)));
  }
  return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL) {
  // The repaint flag is ignored, and the window is neither raised nor activated.
  return SetWindowPos(hwnd, 0, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL ClientToScreen(HWND hwnd, POINT* pt) {
  if (!Find(hwnd) || !pt) return FALSE;
  POINT o = ClientOrigin(hwnd);
  pt->x += o.x, pt->y += o.y;
  return TRUE;
}

BOOL ScreenToClient(HWND hwnd, POINT* pt) {
  if (!Find(hwnd) || !pt) return FALSE;
  POINT o = ClientOrigin(hwnd);
  pt->x -= o.x, pt->y -= o.y;
  return TRUE;
}

int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count) {
  // Handle 0 stands for the screen. Mapping from a client origin at (100,50) to one at (20,10)
  // adds (80,40) to each point and returns MAKELONG(80,40); negative offsets wrap into the 16-bit
  // words.
  POINT a = from ? ClientOrigin(from) : POINT{};
  POINT b = to ? ClientOrigin(to) : POINT{};
  for (UINT i = 0; i < count; ++i) points[i].x += a.x - b.x, points[i].y += a.y - b.y;
  return MAKELONG(static_cast<WORD>(a.x - b.x), static_cast<WORD>(a.y - b.y));
}

BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL hasMenu, DWORD exStyle) {
  if (!rect) return FALSE;
  // A throwaway window reuses FrameInsets. A menu is counted only when the style lacks WS_CHILD.
  Window probe;
  probe.style = style;
  probe.exStyle = exStyle;
  probe.menu = hasMenu ? 1 : 0;
  RECT in = FrameInsets(probe);
  rect->left -= in.left, rect->top -= in.top, rect->right += in.right, rect->bottom += in.bottom;
  return TRUE;
}

// The rectangle and erase flag are ignored, and the whole window is marked. Handle 0 marks every
// window.
BOOL InvalidateRect(HWND hwnd, const RECT*, BOOL) {
  if (hwnd == 0) {  // the whole screen
    for (auto& slot : T().slots)
      if (slot) slot->needsPaint = true;
    return TRUE;
  }
  Window* w = Find(hwnd);
  if (!w) return FALSE;
  w->needsPaint = true;
  return TRUE;
}
// Only the handle is checked; nothing is painted here.
BOOL UpdateWindow(HWND hwnd) { return Find(hwnd) ? TRUE : FALSE; }

int GetSystemMetrics(int index) {
  switch (index) {
    // The screen size follows SetScreenSize, the other values are fixed, and an unknown index
    // gives 0.
    case SM_CXSCREEN: return g_screenW;
    case SM_CYSCREEN: return g_screenH;
    case SM_CYCAPTION: return 19;
    case SM_CXBORDER:
    case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME: return 3;
    case SM_CYMENU: return 19;
    case SM_CXMINTRACK: return 112;
    case SM_CYMINTRACK: return 27;
  }
  return 0;
}

// ---- 6. Show / enable / activate / focus -----------------------------------------------------

BOOL ShowWindow(HWND hwnd, int cmd) {
  Window* w = Find(hwnd);
  if (!w) return FALSE;
  // Returns whether the window was visible before the call.
  BOOL was = (w->style & WS_VISIBLE) ? TRUE : FALSE;
  Table& t = T();
  if (cmd == SW_HIDE) {
    if (!was) return was;
    w->style &= ~WS_VISIBLE;
    SendMessageA(hwnd, WM_SHOWWINDOW, FALSE, 0);
    // Hiding drops focus from the window's subtree, and an active window hands activation to its
    // owner if the owner is visible.
    if (t.focus && IsDescendant(hwnd, t.focus)) SetFocus(0);
    if (t.active == hwnd) {
      HWND owner = Find(hwnd) ? Find(hwnd)->owner : 0;
      Window* ow = Find(owner);
      if (ow && (ow->style & WS_VISIBLE)) SetActiveWindow(owner);
    }
    return was;
  }
  bool minimize = cmd == SW_MINIMIZE || cmd == SW_SHOWMINIMIZED || cmd == SW_SHOWMINNOACTIVE;
  bool restore = cmd == SW_RESTORE || cmd == SW_SHOWNORMAL;
  w->style |= WS_VISIBLE;
  // WM_SHOWWINDOW goes out only on a real change from hidden to shown.
  if (!was) SendMessageA(hwnd, WM_SHOWWINDOW, TRUE, 0);
  if ((w = Find(hwnd)) == nullptr) return was;
  // Minimising, maximising and restoring apply only to top-level windows.
  if (!(w->style & WS_CHILD)) {
    if (minimize)
      Minimize(hwnd);
    else if (cmd == SW_SHOWMAXIMIZED)
      Maximize(hwnd);
    else if (cmd == SW_SHOWNORMAL && w->minimized && (w->style & WS_MAXIMIZE))
      w->style &= ~WS_MAXIMIZE, Restore(hwnd);  // "normal" means neither minimised nor maximised
    else if (restore)
      Restore(hwnd);
  }
  w = Find(hwnd);
  // The no-activate commands and SW_MINIMIZE leave activation alone; a disabled window is never
  // activated.
  bool activate = cmd != SW_SHOWNA && cmd != SW_SHOWNOACTIVATE && cmd != SW_SHOWMINNOACTIVE && cmd != SW_MINIMIZE;
  if (w && !(w->style & WS_CHILD) && activate && !(w->style & WS_DISABLED)) SetActiveWindow(hwnd);
  return was;
}

BOOL IsWindowVisible(HWND hwnd) {
  // Every window up the parent chain must have WS_VISIBLE; owners do not count.
  for (Window* w = Find(hwnd); w; w = (w->style & WS_CHILD) ? Find(w->parent) : nullptr)
    if (!(w->style & WS_VISIBLE)) return FALSE;
  return Find(hwnd) ? TRUE : FALSE;
}

BOOL EnableWindow(HWND hwnd, BOOL enable) {
  Window* w = Find(hwnd);
  if (!w) return FALSE;
  // Returns the previous disabled state. WM_ENABLE is sent only when the state changes, and
  // disabling takes the focus away from the window's subtree.
  BOOL wasDisabled = (w->style & WS_DISABLED) ? TRUE : FALSE;
  if (enable)
    w->style &= ~WS_DISABLED;
  else
    w->style |= WS_DISABLED;
  if (wasDisabled != (enable ? FALSE : TRUE)) {
    SendMessageA(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
    if (!enable && T().focus && IsDescendant(hwnd, T().focus)) SetFocus(0);
  }
  return wasDisabled;
}

BOOL IsWindowEnabled(HWND hwnd) {
  Window* w = Find(hwnd);
  return w && !(w->style & WS_DISABLED) ? TRUE : FALSE;
}

BOOL IsIconic(HWND hwnd) {
  Window* w = Find(hwnd);
  return w && w->minimized ? TRUE : FALSE;
}

BOOL IsZoomed(HWND hwnd) {
  Window* w = Find(hwnd);
  return w && (w->style & WS_MAXIMIZE) ? TRUE : FALSE;
}

namespace {
// True when `owner` owns `h`, directly or through owned windows in between.
bool OwnedBy(HWND h, HWND owner) {
  // The depth limit ends the walk even if owners form a cycle, for example one set through
  // GWL_HWNDPARENT.
  for (int depth = 0; depth < 64; ++depth) {
    const Window* w = Find(h);
    if (!w || !w->owner) return false;
    if (w->owner == owner) return true;
    h = w->owner;
  }
  return false;
}
}  // namespace

BOOL BringWindowToTop(HWND hwnd) {
  HWND top = GetTopLevel(hwnd);
  if (!top) return FALSE;
  auto& z = T().topLevels;
  // Owned windows always stay above their owner: the windows `top` owns come along in front of
  // it, in their present order (a maximised main window never covers the forms it owns).
  std::vector<HWND> owned;
  // With z = [A, M, D] and D owned by M, raising M gives [D, M, A].
  for (HWND h : z)
    if (h != top && OwnedBy(h, top)) owned.push_back(h);
  std::erase(z, top);
  for (HWND h : owned) std::erase(z, h);
  z.insert(z.begin(), top);
  z.insert(z.begin(), owned.begin(), owned.end());
  return TRUE;
}

HWND SetActiveWindow(HWND hwnd) {
  Table& t = T();
  // Works on the top-level window of the handle given, and does nothing if that is already active.
  HWND top = GetTopLevel(hwnd);
  HWND old = t.active;
  if (!top || top == old) return old;
  // A dialog remembers where its focus was, whatever its procedure does with WM_ACTIVATE.
  if (Window* ow = Find(old); ow && ow->dialog && t.focus && t.focus != old && IsDescendant(old, t.focus))
    ow->dialog->lastFocus = t.focus;
  // The new window is recorded as active before any message, so procedures called below already
  // see it.
  t.active = top;
  BringWindowToTop(top);
  // The old window's WM_ACTIVATE carries the new window in lParam. The later checks on t.active
  // skip steps if a handler moved activation elsewhere.
  if (Find(old)) SendMessageA(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), static_cast<LPARAM>(old == top ? 0 : top));
  if (Window* w = Find(top); w && t.active == top)
    SendMessageA(top, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, w->minimized ? 1 : 0), static_cast<LPARAM>(old));
  // The window activated takes the keyboard focus unless its procedure placed it already (a
  // dialog then gives it to the control that had it last, or to its first tab stop).
  if (Window* w = Find(top);
      w && t.active == top && !w->minimized && (w->style & WS_VISIBLE) && !(t.focus && IsDescendant(top, t.focus)))
    SetFocus(top);
  return old;
}

HWND GetActiveWindow() { return T().active; }
// Same as activation; there is no separate foreground state.
BOOL SetForegroundWindow(HWND hwnd) {
  if (!Find(hwnd)) return FALSE;
  SetActiveWindow(hwnd);
  return TRUE;
}
HWND GetForegroundWindow() { return T().active; }

HWND SetFocus(HWND hwnd) {
  Table& t = T();
  HWND old = t.focus;
  // Passing 0 clears the focus, while a dead handle fails with 0.
  if (hwnd && !Find(hwnd)) return 0;
  if (hwnd == old) return old;
  if (hwnd) {
    HWND top = GetTopLevel(hwnd);
    // Focusing a window in an inactive top-level first activates it. That may move the focus
    // itself, so old is read again.
    if (top != t.active) {
      SetActiveWindow(top);
      if (!Find(hwnd)) return 0;
      old = t.focus;
      if (old == hwnd) return old;
    }
  }
  // The window losing focus learns which one gains it, and the new one is told the old one only if
  // it still exists.
  if (Find(old)) SendMessageA(old, WM_KILLFOCUS, static_cast<WPARAM>(hwnd), 0);
  if (hwnd && !Find(hwnd)) return old;
  t.focus = hwnd;
  if (hwnd) {  // the dialog holding the focus remembers it for its next activation
    Window* top = Find(GetTopLevel(hwnd));
    if (top && top->dialog && top->handle != hwnd) top->dialog->lastFocus = hwnd;
  }
  if (hwnd) SendMessageA(hwnd, WM_SETFOCUS, static_cast<WPARAM>(Find(old) ? old : 0), 0);
  return old;
}

HWND GetFocus() { return T().focus; }

HWND SetCapture(HWND hwnd) {
  HWND old = T().capture;
  // A handle that is not a window clears the capture.
  T().capture = Find(hwnd) ? hwnd : 0;
  return old;
}
BOOL ReleaseCapture() {
  T().capture = 0;
  return TRUE;
}
HWND GetCapture() { return T().capture; }

LRESULT CallWindowProcA(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // A null procedure gives 0.
  return proc ? proc(hwnd, msg, wParam, lParam) : 0;
}

}  // namespace win
