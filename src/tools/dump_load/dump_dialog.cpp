// The table-selection dialog (see dump_dialog.h).
#include "tools/dump_load/dump_dialog.h"

#include <cstdio>
#include <vector>

#include "forms/dialogs/window_manager.h"
#include "model/model.h"
#include "tools/dump_load/dump_command.h"
#include "tools/dump_load/dump_table.h"
#include "tools/tool_progress.h"
#include "win/win.h"

namespace varo {

using namespace win;

namespace {

// The check box of entity i has id kFirstCheck + i and its file edit kFirstEdit + i, so the ids
// stay distinct while there are at most 100 entities.
constexpr int kText = 140, kProgress = 1201, kFirstCheck = 1001, kFirstEdit = 1101;

// Lives on OpenDumpTablesDialog's stack; its address arrives as the WM_INITDIALOG lParam and is
// kept in DWLP_USER for the messages that follow.
struct State {
  bool dump = true;
};

void Init(HWND h, const State& s) {
  SetWindowTextA(h, s.dump ? "Dump Database Tables" : "Load Database Tables");
  SetDlgItemTextA(h, kText, s.dump ? "Select the tables to dump:" : "Select the tables to load:");
  ShowToolProgress(h, kProgress, 0);
  const auto& entities = GlobalModel().entities;
  for (size_t i = 0; i < entities.size(); ++i) {
    // Rows are 24 pixels apart starting at y=64, so the third entity (i=2) is at y=112. Every
    // table starts checked, with its default dump file name in the edit.
    const int y = 64 + 24 * static_cast<int>(i);
    HWND check =
        CreateWindowExA(0, "BUTTON", entities[i].title.c_str(), WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX,
                        20, y, 160, 20, h, static_cast<HMENU>(kFirstCheck + i), 0, nullptr);
    SendMessageA(check, BM_SETCHECK, BST_CHECKED, 0);
    CreateWindowExA(WS_EX_CLIENTEDGE, "EDIT", EntityDumpFile(entities[i]).c_str(),
                    WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, 192, y, 200, 20, h,
                    static_cast<HMENU>(kFirstEdit + i), 0, nullptr);
  }
  RECT r;
  GetWindowRect(h, &r);
  // Only the height changes, growing with the table count as 92 + 24·n, e.g. 236 for 6 tables.
  SetWindowPos(h, 0, 0, 0, r.right - r.left, 92 + 24 * static_cast<int>(entities.size()), SWP_NOMOVE | SWP_NOZORDER);
}

void Process(HWND h, const State& s) {
  const auto& entities = GlobalModel().entities;
  std::vector<size_t> checked;
  for (size_t i = 0; i < entities.size(); ++i) {
    if (IsDlgButtonChecked(h, kFirstCheck + static_cast<int>(i)) == BST_CHECKED) checked.push_back(i);
  }
  // With nothing checked nothing is run and no total is shown; Proc then closes the dialog as
  // after any OK.
  if (checked.empty()) return;
  long total = 0;
  DumpObserver o;
  // Pumping messages during a long table lets the dialog respond, but a pumped message may also
  // destroy it, hence the IsWindow check after each table.
  o.pump = [h] { PumpPendingMessages(h); };
  for (size_t n = 0; n < checked.size(); ++n) {
    const Entity& e = entities[checked[n]];
    const std::string status = (s.dump ? "Dumping records from table " : "Loading records from table ") + e.title;
    ShowToolStatus(h, kText, status);
    char file[1024] = {};
    GetDlgItemTextA(h, kFirstEdit + static_cast<int>(checked[n]), file, sizeof file);
    // An empty file name skips the table, yet it still counts towards the progress and the table
    // count in the final message.
    if (file[0]) total += s.dump ? DumpTable(e.name, file, "", o) : LoadTable(e.name, file, o);
    if (!IsWindow(h)) return;
    // Progress is the share of checked tables done so far: with 3 checked it shows 33, 66 and then
    // 100.
    ShowToolProgress(h, kProgress, static_cast<int>((n + 1) * 100 / checked.size()));
  }
  char text[128];
  std::snprintf(text, sizeof text,
                s.dump ? "%ld records dumped from %d table(s)." : "%ld records loaded from %d table(s).", total,
                static_cast<int>(checked.size()));
  MessageBoxA(h, text, s.dump ? "Dump Tables" : "Load Tables", MB_OK | MB_ICONSTOP);
}

INT_PTR Proc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG:
      SetWindowLongPtrA(h, DWLP_USER, lParam);
      Init(h, *reinterpret_cast<State*>(lParam));
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        // Process may return after a pumped message has already destroyed the dialog, so EndDialog
        // runs only while the window still exists.
        Process(h, *reinterpret_cast<State*>(GetWindowLongPtrA(h, DWLP_USER)));
        if (IsWindow(h)) EndDialog(h, 1);
        return TRUE;
      }
      if (LOWORD(wParam) == IDCANCEL) {
        EndDialog(h, 0);
        return TRUE;
      }
      return FALSE;
    case WM_CLOSE: EndDialog(h, 0); return TRUE;
  }
  return FALSE;
}

// Holds only the fixed controls; the per-table rows are added in Init because their number depends
// on the model, and the caption given here is replaced there when loading.
std::vector<std::uint8_t> Template() {
  DialogTemplateWriter t(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 30, 20, 320, 60, "Dump Database Tables");
  t.AddItem(atom::kStatic, "", kText, 13, 8, 200, 10, SS_LEFT);
  t.AddItem(0, PROGRESS_CLASS, "", kProgress, 13, 22, 248, 9, WS_BORDER);
  t.AddItem(atom::kButton, "OK", IDOK, 268, 6, 45, 14, WS_TABSTOP | BS_DEFPUSHBUTTON);
  t.AddItem(atom::kButton, "Cancel", IDCANCEL, 268, 24, 45, 14, WS_TABSTOP);
  return t.Bytes();
}

}  // namespace

int OpenDumpTablesDialog(HWND owner, bool dump) {
  // Built once on first use and reused on later calls. `s` outlives the modal call, so the pointer
  // handed to Proc stays valid for the dialog's whole life.
  static const std::vector<std::uint8_t> bytes = Template();
  State s{dump};
  return static_cast<int>(DialogBoxIndirectParamA(0, bytes.data(), owner, Proc, reinterpret_cast<LPARAM>(&s)));
}

}  // namespace varo
