// Fuzzes the web display's input decoder: any body a browser (or anything else on the machine)
// may POST to /input, checked against a fixed set of windows. The decoder must never crash, and
// every accepted event must fit the window it names.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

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
  const ControlKind kinds[] = {ControlKind::kEdit,     ControlKind::kButton,  ControlKind::kComboBox,
                               ControlKind::kListView, ControlKind::kListBox, ControlKind::kTab,
                               ControlKind::kDateTime, ControlKind::kStatic};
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

// Inputs as long as the deep-nesting seeds of the corpus (libFuzzer's default would cut them), unless
// the command line names another -max_len.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  for (int i = 1; i < *argc; ++i)
    if (std::strncmp((*argv)[i], "-max_len=", 9) == 0) return 0;
  static std::vector<char*> args;
  static char maxLen[] = "-max_len=262144";
  args.assign(*argv, *argv + *argc);
  args.insert(args.begin() + 1, maxLen);
  args.push_back(nullptr);
  *argc += 1;
  *argv = args.data();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const web::InputIndex index = MakeIndex();
  std::string_view body(reinterpret_cast<const char*>(data), size);
  web::DecodeResult r = web::DecodeInput(body, index);
  size_t typed = 0;
  for (const web::InputEvent& e : r.events) {
    if (e.type == web::InputEvent::Type::kChar && (typed += e.text.size()) > web::kMaxCharsPerBatch) std::abort();
    if (e.hwnd && !index.windows.count(e.hwnd)) std::abort();
    if (e.text.size() > web::kMaxTextBytes) std::abort();
    if (e.type == web::InputEvent::Type::kSelect || e.type == web::InputEvent::Type::kScroll) {
      const web::InputTarget& t = index.windows.at(e.hwnd);
      if (e.index < 0 || e.index >= std::max(1, t.count)) std::abort();
    }
  }
  return 0;
}
