// Fuzzes the web display's input decoder: any body a browser (or anything else on the machine)
// may POST to /input, checked against a fixed set of windows. The decoder must never crash, and
// every accepted event must fit the window it names.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "web/input_decoder.h"
#include "win/control_defs.h"

namespace {

web::InputIndex MakeIndex() {
  using namespace win;
  UiSnapshot s;
  WindowSnapshot dlg;
  dlg.hwnd = 1;
  dlg.menu = 9;
  MenuItemSnapshot file;
  file.text = "&File";
  MenuItemSnapshot open;
  open.text = "&Open", open.id = 5;
  file.items.push_back(open);
  dlg.menuBar.push_back(file);
  const char* kinds[] = {"edit", "button", "combobox", "listview", "listbox", "tab", "datetime", "static"};
  for (int i = 0; i < 8; ++i) {
    ControlSnapshot c;
    c.hwnd = static_cast<HWND>(2 + i);
    c.kind = kinds[i];
    c.items = {"a", "b", "c"};
    c.itemCount = 10000;
    dlg.controls.push_back(c);
  }
  s.windows.push_back(dlg);
  return web::BuildInputIndex(s);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const web::InputIndex index = MakeIndex();
  std::string_view body(reinterpret_cast<const char*>(data), size);
  web::DecodeResult r = web::DecodeInput(body, index);
  for (const web::InputEvent& e : r.events) {
    if (e.hwnd && !index.windows.count(e.hwnd)) std::abort();
    if (e.text.size() > web::kMaxTextBytes) std::abort();
    if (e.type == web::InputEvent::Type::kSelect || e.type == web::InputEvent::Type::kScroll) {
      const web::InputTarget& t = index.windows.at(e.hwnd);
      if (e.index < 0 || e.index >= std::max(1, t.count)) std::abort();
    }
  }
  return 0;
}
