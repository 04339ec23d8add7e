// What the style bits of a window mean, written into its snapshot so that displays never decode
// them: the role of a control, its alignment and text rules, and the frame of a top-level window.
#include "win/control_defs.h"
#include "win/window_internal.h"

namespace win::detail {
namespace {

// Maps the button type bits to a role; any type not listed, BS_PUSHBUTTON included, becomes
// "push".
const char* ButtonRole(DWORD style) {
  switch (style & BS_TYPEMASK) {
    case BS_DEFPUSHBUTTON: return "default";
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_3STATE:
    case BS_AUTO3STATE: return "check";
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON: return "radio";
    case BS_GROUPBOX: return "group";
    case BS_OWNERDRAW: return "ownerdraw";
    default: return "push";
  }
}

// Any static type not listed, the text types included, becomes "label".
const char* StaticRole(DWORD style) {
  switch (style & SS_TYPEMASK) {
    case SS_ICON:
    case SS_BITMAP: return "image";
    case SS_OWNERDRAW: return "ownerdraw";
    case SS_BLACKRECT:
    case SS_GRAYRECT:
    case SS_WHITERECT:
    case SS_BLACKFRAME:
    case SS_GRAYFRAME:
    case SS_WHITEFRAME:
    case SS_ETCHEDHORZ:
    case SS_ETCHEDVERT:
    case SS_ETCHEDFRAME: return "frame";
    default: return "label";
  }
}

}  // namespace

void DescribeSemantics(const Window& w, ControlSnapshot& out) {
  // The kind must already be set in the snapshot; it chooses which style bits are read.
  const ControlKind kind = out.kind;
  DWORD st = w.style;
  out.border = (st & WS_BORDER) != 0;
  out.sunken = (w.exStyle & WS_EX_CLIENTEDGE) != 0;
  if (kind == ControlKind::kButton) {
    out.role = ButtonRole(st);
    // BS_CENTER spans both horizontal bits, so h is BS_LEFT, BS_RIGHT, both (center) or neither.
    DWORD h = st & BS_CENTER;
    bool push = out.role == "push" || out.role == "default" || out.role == "ownerdraw" || (st & BS_PUSHLIKE);
    // With neither bit set, push-like buttons are centred, and check boxes, radio buttons and
    // group boxes align left.
    out.align = h == BS_LEFT ? "left" : h == BS_RIGHT ? "right" : h == BS_CENTER ? "center" : push ? "center" : "left";
    out.multiline = (st & BS_MULTILINE) != 0;
    DWORD t = st & BS_TYPEMASK;
    out.threeState = t == BS_3STATE || t == BS_AUTO3STATE;
    out.pushLike = (st & BS_PUSHLIKE) != 0;
    out.flat = (st & BS_FLAT) != 0;
    out.imageOnly = (st & (BS_BITMAP | BS_ICON)) != 0;
  } else if (kind == ControlKind::kStatic) {
    out.role = StaticRole(st);
    DWORD t = st & SS_TYPEMASK;
    out.align = t == SS_CENTER ? "center" : t == SS_RIGHT ? "right" : "left";
    // Only the plain text types wrap; images, frames and other static types do not.
    out.wordWrap = t == SS_LEFT || t == SS_CENTER || t == SS_RIGHT;
    // SS_SUNKEN also marks the control sunken, on top of WS_EX_CLIENTEDGE.
    out.sunken = out.sunken || (st & SS_SUNKEN);
  } else if (kind == ControlKind::kEdit) {
    out.role = "edit";
    DWORD a = st & (ES_CENTER | ES_RIGHT);
    out.align = a == ES_CENTER ? "center" : a == ES_RIGHT ? "right" : "left";
    out.multiline = (st & ES_MULTILINE) != 0;
    // A multi-line edit wraps unless WS_HSCROLL or ES_AUTOHSCROLL lets it scroll sideways.
    out.wordWrap = out.multiline && !(st & WS_HSCROLL) && !(st & ES_AUTOHSCROLL);
    out.password = (st & ES_PASSWORD) != 0;
    out.readOnly = (st & ES_READONLY) != 0;
    out.numberOnly = (st & ES_NUMBER) != 0;
    // ES_UPPERCASE wins if both bits are set; an empty string means no case rule.
    out.textCase = (st & ES_UPPERCASE) ? "upper" : (st & ES_LOWERCASE) ? "lower" : "";
  } else if (kind == ControlKind::kComboBox) {
    // The low two bits hold the combo type; any value other than simple or drop-down list becomes
    // "combo".
    DWORD t = st & 0x3;
    out.role = t == CBS_DROPDOWNLIST ? "droplist" : t == CBS_SIMPLE ? "simplecombo" : "combo";
  } else if (kind == ControlKind::kListBox) {
    out.role = "listbox";
  } else if (kind == ControlKind::kListView) {
    out.role = "listview";
  } else if (kind == ControlKind::kTab) {
    out.role = "tab";
  } else if (kind == ControlKind::kDateTime) {
    out.role = "datetime";
  } else if (kind == ControlKind::kStatusBar) {
    out.role = "status";
  } else if (kind == ControlKind::kProgress) {
    out.role = "progress";
  } else if (kind == ControlKind::kScrollBar) {
    out.role = "scrollbar";
  } else if (kind == ControlKind::kDialog) {
    out.role = "dialog";
  } else {
    out.role = "custom";
  }
}

void DescribeFrame(const Window& w, WindowSnapshot& out) {
  DWORD st = w.style;
  // Both bits of WS_CAPTION must be set for a caption.
  out.caption = (st & WS_CAPTION) == WS_CAPTION;
  // Title-bar buttons are reported only for a caption that has a system menu.
  out.sysMenu = out.caption && (st & WS_SYSMENU);
  out.minimizeBox = out.sysMenu && (st & WS_MINIMIZEBOX);
  out.maximizeBox = out.sysMenu && (st & WS_MAXIMIZEBOX);
  out.resizable = (st & WS_THICKFRAME) != 0;
  // Minimized wins over WS_MAXIMIZE.
  out.showState = w.minimized ? "minimized" : (st & WS_MAXIMIZE) ? "maximized" : "normal";
}

}  // namespace win::detail
