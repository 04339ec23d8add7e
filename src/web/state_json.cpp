// JSON encoding of snapshots. Short, stable key names; fields at their default are left out so
// that a dialog of fifty controls stays a few kilobytes.
#include "web/state_json.h"

namespace web {
namespace {

using nlohmann::json;

json Rect(const win::RECT& r) { return json::array({r.left, r.top, r.right - r.left, r.bottom - r.top}); }

json Colors(const win::ColorsSnapshot& c) {
  if (!c.set) return nullptr;
  return json{{"text", c.text}, {"back", c.background}, {"brush", c.brush}, {"transparent", c.transparent}};
}

json Menu(const std::vector<win::MenuItemSnapshot>& items) {
  json out = json::array();
  for (const auto& m : items) {
    json j{{"text", m.text}, {"id", m.id}};
    if (m.separator) j["sep"] = true;
    if (m.checked) j["checked"] = true;
    if (!m.enabled) j["disabled"] = true;
    if (!m.items.empty()) j["items"] = Menu(m.items);
    out.push_back(std::move(j));
  }
  return out;
}

json Control(const win::ControlSnapshot& c) {
  json j{{"hwnd", c.hwnd}, {"kind", c.kind}, {"id", c.id}, {"rect", Rect(c.rect)},
         {"text", c.text}, {"style", c.style}};
  if (c.className != c.kind) j["class"] = c.className;
  if (c.exStyle) j["exStyle"] = c.exStyle;
  if (!c.visible) j["hidden"] = true;
  if (!c.enabled) j["disabled"] = true;
  if (c.focused) j["focused"] = true;
  if (c.isDefault) j["default"] = true;
  if (c.check) j["check"] = c.check;
  if (!c.items.empty()) j["items"] = c.items;
  if (c.selected != -1) j["selected"] = c.selected;
  if (!c.selection.empty()) j["selection"] = c.selection;
  if (c.dropped) j["dropped"] = true;
  if (c.kind == "progress") j["range"] = json::array({c.rangeLow, c.rangeHigh, c.position});
  if (c.kind == "datetime") {
    j["hasValue"] = c.hasValue;
    j["format"] = c.format;
  }
  if (c.kind == "listview") {
    json cols = json::array();
    for (const auto& col : c.columns) cols.push_back(json{{"text", col.text}, {"width", col.width}, {"format", col.format}});
    j["columns"] = std::move(cols);
    j["count"] = c.itemCount;
    j["top"] = c.topIndex;
    j["lvStyle"] = c.extendedStyle;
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
  if (!c.font.face.empty())
    j["font"] = json{{"face", c.font.face}, {"height", c.font.height}, {"bold", c.font.bold},
                     {"italic", c.font.italic}, {"underline", c.font.underline}};
  if (!c.children.empty()) {
    json kids = json::array();
    for (const auto& k : c.children) kids.push_back(Control(k));
    j["children"] = std::move(kids);
  }
  return j;
}

}  // namespace

json WindowJson(const win::WindowSnapshot& w) {
  json j{{"hwnd", w.hwnd}, {"class", w.className}, {"title", w.title}, {"rect", Rect(w.rect)},
         {"client", Rect(w.client)}, {"style", w.style}, {"exStyle", w.exStyle},
         {"visible", w.visible}, {"enabled", w.enabled}, {"active", w.active},
         {"minimized", w.minimized}, {"modal", w.modal}, {"owner", w.owner}};
  if (w.messageBox.present) j["messageBox"] = json{{"text", w.messageBox.text}, {"caption", w.messageBox.caption}, {"type", w.messageBox.type}};
  if (!w.menuBar.empty()) j["menu"] = Menu(w.menuBar);
  if (json colors = Colors(w.colors); !colors.is_null()) j["colors"] = std::move(colors);
  json controls = json::array();
  for (const auto& c : w.controls) controls.push_back(Control(c));
  j["controls"] = std::move(controls);
  return j;
}

json InterfaceJson(const win::UiSnapshot& s) {
  json j{{"focus", s.focus}, {"active", s.active}, {"cursor", s.cursor}, {"modalDepth", s.modalDepth},
         {"beeps", s.beeps}, {"beepType", s.lastBeepType}};
  if (s.popupMenu.present)
    j["popup"] = json{{"owner", s.popupMenu.owner}, {"x", s.popupMenu.at.x}, {"y", s.popupMenu.at.y},
                      {"items", Menu(s.popupMenu.items)}};
  return j;
}

}  // namespace web
