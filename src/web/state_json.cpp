// JSON encoding of snapshots. Short, stable key names; fields at their default are left out so
// that a dialog of fifty controls stays a few kilobytes. The page never decodes style bits: what
// they mean travels as named fields (the layer's roles and flags, and the few more the page needs
// that are worked out here from the styles).
//
// Sections: 1. helpers | 2. images | 3. paint operations and menus | 4. controls | 5. windows
#include "web/state_json.h"

#include <set>

#include "win/control_defs.h"
#include "win/observe.h"

namespace web {
namespace {

using nlohmann::json;
using win::ControlKind;

// ---- 1. Helpers ------------------------------------------------------------------------------

json Rect(const win::RECT& r) { return json::array({r.left, r.top, r.right - r.left, r.bottom - r.top}); }

// Unset colors give null, which Control and WindowJson test so that they leave the key out
// entirely.
json Colors(const win::ColorsSnapshot& c) {
  if (!c.set) return nullptr;
  return json{{"text", c.text}, {"back", c.background}, {"brush", c.brush}, {"transparent", c.transparent}};
}

// Face and height are always written; each style flag only when it is set.
json Font(const win::FontSnapshot& f) {
  json j{{"face", f.face}, {"height", f.height}};
  if (f.bold) j["bold"] = true;
  if (f.italic) j["italic"] = true;
  if (f.underline) j["underline"] = true;
  if (f.strikeOut) j["strikeOut"] = true;
  return j;
}

// DrawText format flags (the values of the classic interface).
constexpr win::UINT kDtCenter = 0x1, kDtRight = 0x2, kDtVCenter = 0x4, kDtBottom = 0x8, kDtWordBreak = 0x10,
                    kDtSingleLine = 0x20, kDtNoPrefix = 0x800;

// ---- 2. Images -------------------------------------------------------------------------------
// A window carries the images it shows as PNG data URLs (the page decodes each id once).

std::string Base64(const std::string& bytes) {
  // The standard base64 alphabet, where index 0 to 63 is the value of one 6-bit group.
  static const char* kDigits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  // Every three input bytes, or part of three, become four output characters.
  out.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  // Each full group of three bytes is packed into 24 bits and split into four 6-bit digits,
  // highest first.
  for (; i + 2 < bytes.size(); i += 3) {
    unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) | (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                 static_cast<unsigned char>(bytes[i + 2]);
    out += kDigits[(v >> 18) & 63], out += kDigits[(v >> 12) & 63], out += kDigits[(v >> 6) & 63],
        out += kDigits[v & 63];
  }
  // One or two leftover bytes are zero-filled, give two or three digits and are padded with '=' to
  // four. Example: "Ma" packs to 0x4D6100 and yields "TWE=", while a single "M" yields "TQ==".
  if (i < bytes.size()) {
    unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    out += kDigits[(v >> 18) & 63], out += kDigits[(v >> 12) & 63];
    out += i + 1 < bytes.size() ? kDigits[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

using ImageIds = std::set<int>;

// Only positive ids that ImagePng succeeds on are included, keyed by the id in decimal. Any other
// id is silently left out of the map.
json Images(const ImageIds& ids) {
  json out = json::object();
  for (int id : ids) {
    std::string png;
    if (id > 0 && win::ImagePng(id, &png)) out[std::to_string(id)] = "data:image/png;base64," + Base64(png);
  }
  return out;
}

// ---- 3. Paint operations and menus -------------------------------------------------------------

json Paint(const std::vector<win::PaintOp>& ops, ImageIds& images) {
  json out = json::array();
  for (const win::PaintOp& op : ops) {
    json j{{"op", op.kind}, {"rect", Rect(op.rect)}};
    // Color is written only for the four kinds listed here; a line's width is written only when it
    // differs from 1.
    if (op.kind == "fill" || op.kind == "frame" || op.kind == "text" || op.kind == "line") j["color"] = op.color;
    if (op.kind == "line" && op.width != 1) j["width"] = op.width;
    if (op.kind == "text") {
      j["text"] = op.text;
      win::UINT f = op.format;
      // Right wins over center when both bits are set; neither bit gives left.
      j["align"] = (f & kDtRight) ? "right" : (f & kDtCenter) ? "center" : "left";
      // Vertical alignment is sent only for single-line text, and bottom wins over vcenter.
      // Example: format 0x25 (center, vcenter, single line) gives align center, singleLine true
      // and valign center.
      if (f & kDtSingleLine) {
        j["singleLine"] = true;
        j["valign"] = (f & kDtBottom) ? "bottom" : (f & kDtVCenter) ? "center" : "top";
      }
      if (f & kDtWordBreak) j["wrap"] = true;
      if (f & kDtNoPrefix) j["noPrefix"] = true;
      // The background color is sent only when the text is drawn opaque.
      if (op.opaque) {
        j["opaque"] = true;
        j["background"] = op.background;
      }
      if (!op.font.face.empty()) j["font"] = Font(op.font);
    }
    if (op.kind == "image") {
      j["image"] = op.image;
      // The source rectangle is written only when its width is positive.
      if (op.source.right > op.source.left) j["source"] = Rect(op.source);
      // Image ids go into the shared set, so the window's images map holds each image once,
      // however often it is drawn.
      images.insert(op.image);
    }
    out.push_back(std::move(j));
  }
  return out;
}

// Recurses into submenus. Owner-draw items carry their height and paint operations, whose images
// join the same set.
json Menu(const std::vector<win::MenuItemSnapshot>& items, ImageIds& images) {
  json out = json::array();
  for (const auto& m : items) {
    json j{{"text", m.text}, {"id", m.id}};
    if (m.separator) j["sep"] = true;
    if (m.checked) j["checked"] = true;
    if (!m.enabled) j["disabled"] = true;
    if (m.highlighted) j["highlighted"] = true;
    if (m.open) j["open"] = true;
    if (m.ownerDraw) {
      j["ownerDraw"] = true;
      j["height"] = m.height;
      j["paint"] = Paint(m.paint, images);
    }
    if (!m.items.empty()) j["items"] = Menu(m.items, images);
    // The popup handle is written only when it is nonzero.
    if (m.popup) j["popup"] = m.popup;
    out.push_back(std::move(j));
  }
  return out;
}

// ---- 4. Controls -------------------------------------------------------------------------------

// The page's name of a kind (its modules are chosen by it); a class of the program's own has none.
const char* KindName(ControlKind kind) {
  // kCustom maps to the empty name, as does any value not listed here.
  switch (kind) {
    case ControlKind::kCustom: return "";
    case ControlKind::kButton: return "button";
    case ControlKind::kEdit: return "edit";
    case ControlKind::kStatic: return "static";
    case ControlKind::kListBox: return "listbox";
    case ControlKind::kComboBox: return "combobox";
    case ControlKind::kScrollBar: return "scrollbar";
    case ControlKind::kListView: return "listview";
    case ControlKind::kTab: return "tab";
    case ControlKind::kDateTime: return "datetime";
    case ControlKind::kStatusBar: return "statusbar";
    case ControlKind::kProgress: return "progress";
    case ControlKind::kDialog: return "dialog";
  }
  return "";
}

// What the page needs of the style bits beyond the layer's own semantic fields.
void KindFields(const win::ControlSnapshot& c, json& j) {
  using namespace win;
  DWORD st = c.style;
  if (c.kind == ControlKind::kButton) {
    if (st & BS_LEFTTEXT) j["leftText"] = true;
  } else if (c.kind == ControlKind::kStatic) {
    // Static frame types are values inside SS_TYPEMASK, not separate bits. The masked type is
    // therefore compared for equality against each entry, and at most one name matches.
    DWORD t = st & SS_TYPEMASK;
    static const std::pair<DWORD, const char*> kFrames[] = {
        {SS_ETCHEDHORZ, "etchedHorz"}, {SS_ETCHEDVERT, "etchedVert"}, {SS_ETCHEDFRAME, "etched"},
        {SS_BLACKFRAME, "blackFrame"}, {SS_GRAYFRAME, "grayFrame"},   {SS_WHITEFRAME, "whiteFrame"},
        {SS_BLACKRECT, "blackRect"},   {SS_GRAYRECT, "grayRect"},     {SS_WHITERECT, "whiteRect"}};
    for (const auto& [type, name] : kFrames)
      if (t == type) j["frame"] = name;
    if (st & SS_NOPREFIX) j["noPrefix"] = true;
    if (st & SS_NOTIFY) j["notify"] = true;
    if (st & SS_CENTERIMAGE) j["centerImage"] = true;
  } else if (c.kind == ControlKind::kEdit) {
    if (st & ES_WANTRETURN) j["wantReturn"] = true;
  } else if (c.kind == ControlKind::kListBox) {
    // Extended selection wins when both bits are set; neither bit gives single.
    j["selectionMode"] = (st & LBS_EXTENDEDSEL) ? "extended" : (st & LBS_MULTIPLESEL) ? "multiple" : "single";
  } else if (c.kind == ControlKind::kListView) {
    // header is always written for a list view: true unless LVS_NOCOLUMNHEADER is set.
    j["header"] = !(st & LVS_NOCOLUMNHEADER);
    if (st & LVS_SINGLESEL) j["singleSel"] = true;
    if (c.extendedStyle & LVS_EX_GRIDLINES) j["gridLines"] = true;
  } else if (c.kind == ControlKind::kProgress) {
    if (st & PBS_SMOOTH) j["smooth"] = true;
    if (st & PBS_VERTICAL) j["vertical"] = true;
  } else if (c.kind == ControlKind::kDateTime) {
    if (st & DTS_SHOWNONE) j["showNone"] = true;
    // Every bit of DTS_TIMEFORMAT must be present to mark a time picker. Such a picker reports no
    // upDown even though the else branch tests a single bit.
    if ((st & DTS_TIMEFORMAT) == DTS_TIMEFORMAT)
      j["time"] = true;
    else if (st & DTS_UPDOWN)
      j["upDown"] = true;
    if (st & DTS_RIGHTALIGN) j["align"] = "right";
  }
}

// Every calendar field is written, even at zero.
json Calendar(const win::CalendarSnapshot& k) {
  return json{{"open", k.open},
              {"year", k.year},
              {"month", k.month},
              {"selectedDay", k.selectedDay},
              {"firstWeekday", k.firstWeekday},
              {"days", k.days},
              {"todayYear", k.todayYear},
              {"todayMonth", k.todayMonth},
              {"todayDay", k.todayDay}};
}

json Control(const win::ControlSnapshot& c, ImageIds& images) {
  const char* kind = KindName(c.kind);
  // These keys are always present. kind is the empty string for controls of the program's own
  // classes.
  json j{{"hwnd", c.hwnd}, {"kind", kind}, {"id", c.id}, {"rect", Rect(c.rect)}, {"text", c.text}, {"role", c.role}};
  // class is written only when it differs from the kind name, so any non-empty class of a custom
  // control (kind "") is always sent.
  if (c.className != kind) j["class"] = c.className;
  if (!c.visible) j["hidden"] = true;
  if (!c.enabled) j["disabled"] = true;
  if (c.focused) j["focused"] = true;
  if (c.isDefault) j["default"] = true;
  // left is the default alignment and is left out.
  if (c.align != "left") j["align"] = c.align;
  if (c.multiline) j["multiline"] = true;
  if (c.password) j["password"] = true;
  if (c.readOnly) j["readOnly"] = true;
  if (c.numberOnly) j["numberOnly"] = true;
  if (c.wordWrap) j["wordWrap"] = true;
  if (c.border) j["border"] = true;
  if (c.sunken) j["sunken"] = true;
  if (c.threeState) j["threeState"] = true;
  if (c.pushLike) j["pushLike"] = true;
  if (c.flat) j["flat"] = true;
  if (c.imageOnly) j["imageOnly"] = true;
  if (!c.textCase.empty()) j["textCase"] = c.textCase;
  if (c.limit) j["limit"] = c.limit;
  if (c.image) {
    j["image"] = c.image;
    images.insert(c.image);
  }
  if (!c.paint.empty()) j["paint"] = Paint(c.paint, images);
  KindFields(c, j);
  if (c.check) j["check"] = c.check;
  if (!c.items.empty()) j["items"] = c.items;
  // -1 is left out of the JSON.
  if (c.selected != -1) j["selected"] = c.selected;
  if (!c.selection.empty()) j["selection"] = c.selection;
  if (c.dropped) j["dropped"] = true;
  // A progress bar always carries [low, high, position], even at their defaults.
  if (c.kind == ControlKind::kProgress) j["range"] = json::array({c.rangeLow, c.rangeHigh, c.position});
  // Date-time fields are written unconditionally, including the calendar dropdown's state.
  if (c.kind == ControlKind::kDateTime) {
    j["hasValue"] = c.hasValue;
    j["format"] = c.format;
    j["caretPart"] = c.caretPart;
    j["calendar"] = Calendar(c.calendar);
  }
  if (c.kind == ControlKind::kListView) {
    json cols = json::array();
    for (const auto& col : c.columns) {
      // Any column format other than right or center is sent as left.
      const char* align = col.format == win::LVCFMT_RIGHT    ? "right"
                          : col.format == win::LVCFMT_CENTER ? "center"
                                                             : "left";
      cols.push_back(json{{"text", col.text}, {"width", col.width}, {"align", align}});
    }
    j["columns"] = std::move(cols);
    // count is the control's item count and top its topmost index. Each row carries its own index
    // in i next to its cells.
    j["count"] = c.itemCount;
    j["top"] = c.topIndex;
    json rows = json::array();
    for (const auto& r : c.rows) {
      json row{{"i", r.index}, {"cells", r.cells}};
      if (r.selected) row["sel"] = true;
      if (r.focused) row["focus"] = true;
      rows.push_back(std::move(row));
    }
    j["rows"] = std::move(rows);
  }
  if (json colors = Colors(c.colors); !colors.is_null()) j["colors"] = std::move(colors);
  if (!c.font.face.empty()) j["font"] = Font(c.font);
  if (!c.children.empty()) {
    json kids = json::array();
    // Children are encoded recursively with the same image set, so images of nested controls also
    // land in the window's images map.
    for (const auto& k : c.children) kids.push_back(Control(k, images));
    j["children"] = std::move(kids);
  }
  return j;
}

}  // namespace

// ---- 5. Windows --------------------------------------------------------------------------------

json WindowJson(const win::WindowSnapshot& w) {
  ImageIds images;
  // These fields are written even at their default values, unlike the controls' optional flags.
  json j{{"hwnd", w.hwnd},
         {"class", w.className},
         {"title", w.title},
         {"rect", Rect(w.rect)},
         {"client", Rect(w.client)},
         {"visible", w.visible},
         {"enabled", w.enabled},
         {"active", w.active},
         {"minimized", w.minimized},
         {"modal", w.modal},
         {"blocked", w.blocked},
         {"owner", w.owner},
         {"caption", w.caption},
         {"sysMenu", w.sysMenu},
         {"minimizeBox", w.minimizeBox},
         {"maximizeBox", w.maximizeBox},
         {"resizable", w.resizable},
         {"showState", w.showState}};
  // Track limits are sent only for resizable windows.
  if (w.resizable) {
    j["minTrack"] = json::array({w.minTrack.x, w.minTrack.y});
    j["maxTrack"] = json::array({w.maxTrack.x, w.maxTrack.y});
  }
  if (w.icon) {
    j["icon"] = w.icon;
    images.insert(w.icon);
  }
  if (w.messageBox.present) {
    json box{{"text", w.messageBox.text}, {"caption", w.messageBox.caption}, {"type", w.messageBox.type}};
    if (w.messageBox.icon) {
      box["icon"] = w.messageBox.icon;
      images.insert(w.messageBox.icon);
    }
    j["messageBox"] = std::move(box);
  }
  if (!w.menuBar.empty()) j["menu"] = Menu(w.menuBar, images);
  // Negative values are left out.
  if (w.menuOpen >= 0) j["menuOpen"] = w.menuOpen;
  if (w.menuActive) j["menuActive"] = true;
  if (json colors = Colors(w.colors); !colors.is_null()) j["colors"] = std::move(colors);
  if (!w.paint.empty()) j["paint"] = Paint(w.paint, images);
  json controls = json::array();
  for (const auto& c : w.controls) controls.push_back(Control(c, images));
  j["controls"] = std::move(controls);
  // Images gathered from the icon, message box, menu bar, paint and all controls are encoded once
  // here. The key is absent when none were used.
  if (!images.empty()) j["images"] = Images(images);
  return j;
}

// The popup menu's images go into their own set under popup.images, not into any window's images
// map.
json InterfaceJson(const win::UiSnapshot& s) {
  json j{{"focus", s.focus},
         {"active", s.active},
         {"cursor", s.cursor},
         {"modalDepth", s.modalDepth},
         {"beeps", s.beeps},
         {"beepType", s.lastBeepType},
         {"screen", json::array({s.screenWidth, s.screenHeight})}};
  if (s.popupMenu.present) {
    ImageIds images;
    j["popup"] = json{{"owner", s.popupMenu.owner},
                      {"menu", s.popupMenu.menu},
                      {"x", s.popupMenu.at.x},
                      {"y", s.popupMenu.at.y},
                      {"items", Menu(s.popupMenu.items, images)}};
    // Added only when the popup's items drew at least one image.
    if (!images.empty()) j["popup"]["images"] = Images(images);
  }
  return j;
}

}  // namespace web
