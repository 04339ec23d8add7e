// Running SQL script files, the progress window and the script runner window.
#include "app/script_runner.h"

#include <sys/types.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "app/app_resources.h"
#include "app/app_state.h"
#include "config/connection_settings.h"
#include "config/ui_hooks.h"
#include "db/connection.h"
#include "db/environment.h"
#include "db/statement.h"
#include "forms/dialogs/base_dlg.h"
#include "forms/dialogs/dialog_creation.h"
#include "sys/file_lookup.h"
#include "sys/profile.h"
#include "win/win.h"
#include "forms/dialogs/file_choice.h"

namespace varo {
namespace {

using namespace win;
using win::HWND;

constexpr COLORREF kHeadingColour = 0x800900;

// The modeless progress window; "Cancel" only closes it, the run goes on.
class TProcessingDlg : public TBaseDlg {
 public:
  ~TProcessingDlg() override {
    if (font_) DeleteObject(font_);
  }
  INT_PTR OnInitDialog(HWND hwnd, UINT, WPARAM, LPARAM) override {
    font_ = CreateFontA(-(10 * 96 / 72), 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, "Helv");
    SendDlgItemMessageA(hwnd, resid::kProcHeading, WM_SETFONT, font_, FALSE);
    SetDlgItemTextA(hwnd, resid::kProcHeading, "Creating Database Tables...");
    SendDlgItemMessageA(hwnd, resid::kProcProgress, PBM_SETRANGE, 0, MAKELPARAM(0, 100));
    return 1;
  }
  INT_PTR OnCtlColorStatic(HWND h, UINT m, WPARAM w, LPARAM l) override {
    if (GetDlgCtrlID(static_cast<HWND>(l)) == resid::kProcHeading) {
      SetTextColor(static_cast<HDC>(w), kHeadingColour);
      SetBkMode(static_cast<HDC>(w), TRANSPARENT);
      return static_cast<INT_PTR>(GetSysColorBrush(COLOR_BTNFACE));
    }
    return TBaseDlg::OnCtlColorStatic(h, m, w, l);
  }

 private:
  HFONT font_ = 0;
};

std::string FoundOrAsIs(const std::string& name) {
  if (auto found = sys::FindExistingPath(name)) return *found;
  return name;
}

void FillListFromFile(HWND dialog, const std::string& file, bool* opened) {
  std::ifstream in(FoundOrAsIs(file), std::ios::binary);
  *opened = static_cast<bool>(in);
  if (!in) return;
  SendDlgItemMessageA(dialog, resid::kScriptList, LB_RESETCONTENT, 0, 0);
  std::string line;
  while (std::getline(in, line)) {
    if (line.size() > 8191) line.resize(8191);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    SendDlgItemMessageA(dialog, resid::kScriptList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
  }
}

class TRunScriptDlg : public TBaseDlg {
 public:
  TRunScriptDlg() { dlgProc_ = &TRunScriptDlg::Proc; }
  INT_PTR OnInitDialog(HWND hwnd, UINT, WPARAM, LPARAM) override {
    SetDlgItemTextA(hwnd, resid::kScriptName, sys::GetProfileString("VARO", "Last Script", "").c_str());
    EnableButtons(hwnd, false);
    return 1;
  }
  static void EnableButtons(HWND hwnd, bool on) {
    EnableWindow(GetDlgItem(hwnd, IDOK), on);
    EnableWindow(GetDlgItem(hwnd, resid::kScriptPreview), on);
  }
  static INT_PTR Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_COMMAND) {
      const int id = LOWORD(wParam);
      const std::string name = GetWindowTextString(GetDlgItem(hwnd, resid::kScriptName));
      if (id == resid::kScriptName && HIWORD(wParam) == EN_CHANGE) {
        EnableButtons(hwnd, !name.empty());
        return 1;
      }
      if (id == resid::kScriptSelect && HIWORD(wParam) == BN_CLICKED) {
        OnSelect(hwnd);
        return 1;
      }
      if (id == IDOK) {
        if (!name.empty()) {
          // The outcome of every statement is shown below, read from the log.
          (void)RunScriptFile(hwnd, name, "rds.log");
          bool opened = false;
          FillListFromFile(hwnd, "rds.log", &opened);
          if (opened) (void)sys::WriteProfileString("VARO", "Last Script", name);
        }
        return 1;
      }
      if (id == resid::kScriptPreview && HIWORD(wParam) == BN_CLICKED) {
        bool opened = false;
        FillListFromFile(hwnd, name, &opened);
        return 1;
      }
      if (id == IDCANCEL) {
        EndDialog(hwnd, 0);
        return 1;
      }
    }
    return BaseDlgProc(hwnd, msg, wParam, lParam);
  }
  static void OnSelect(HWND hwnd) {
    FileQuestion q;
    q.title = "Select SQL file";
    q.filter = "Database Script Files(*.sql;*.txt)\0*.sql;*.txt\0All Files(*.*)\0*.*\0\0";
    q.flags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
    // The name keeps its letter case: file names are case-sensitive here.
    if (const auto chosen = AskFileName(hwnd, q)) {
      SetDlgItemTextA(hwnd, resid::kScriptName, chosen->c_str());
      EnableWindow(GetDlgItem(hwnd, IDOK), TRUE);
    }
  }
};

}  // namespace

ScriptRunResult RunScriptFile(HWND owner, const std::string& scriptFile, const std::string& logFile,
                              const ScriptStatementObserver& each) {
  ScriptRunResult result;
  ShowWaitCursor(true);
  std::FILE* log = logFile.empty() ? nullptr : std::fopen(sys::ResolvePath(logFile).c_str(), "w");
  std::FILE* script = std::fopen(FoundOrAsIs(scriptFile).c_str(), "rb");
  if (!script) {
    if (log) std::fclose(log);
    ShowWaitCursor(false);
    return result;
  }
  result.opened = true;
  HWND progress = 0;
  if (!App().batch && IsWindow(App().mainWindow)) {
    RegisterAppResources();
    auto* dlg = new TProcessingDlg;
    dlg->SetDeleteWithWindow(true);
    progress = CreateDlgFromResource(dlg, "PROCESSING", owner ? owner : App().mainWindow, 0);
    if (!progress)
      delete dlg;
    else
      ShowWindow(progress, SW_SHOW);
  }
  std::fseek(script, 0, SEEK_END);
  const long size = std::ftell(script);
  std::fseek(script, 0, SEEK_SET);

  std::unique_ptr<TSqlConnection> connection =
      TheEnvironment ? OpenWorkConnection(*TheEnvironment, 1, GlobalConnectionSettings().databaseName) : nullptr;
  if (connection) (void)connection->Commit();  // a fresh unit of work: nothing of ours is pending yet
  auto execute = [&](const std::string& text) {
    ++result.statements;
    bool ok = false;
    std::string error;
    if (connection && SqlSucceeded(*connection)) {
      TSqlStatement statement(*connection);
      ok = SqlSucceeded(statement.ExecDirect(text));
      if (!ok) error = statement.Message();
      statement.CloseCursor();
    } else {
      error = connection ? connection->Message() : "No database connection";
    }
    if (!ok) ++result.failures;
    if (each) each(text, ok, error);
    if (log) {
      // Text-mode lines as the logs have always had them (CR LF), as the dump files do.
      std::fprintf(log, "%s\r\n", text.c_str());
      if (ok)
        std::fprintf(log, "Success\r\n");
      else
        std::fprintf(log, "Error Returned: %s\r\n", error.c_str());
    }
  };

  std::string statement;
  // Lines are read whole, whatever their length: a statement cut at a buffer's end would run as two
  // broken ones.
  char* buffer = nullptr;
  size_t capacity = 0;
  long bytesRead = 0;
  for (ssize_t read; (read = ::getline(&buffer, &capacity, script)) >= 0;) {
    PumpMessages();
    std::string line(buffer, static_cast<size_t>(read));
    bytesRead += static_cast<long>(read);
    if (progress && IsWindow(progress)) {
      SendDlgItemMessageA(progress, resid::kProcProgress, PBM_SETPOS,
                          size > 0 ? static_cast<WPARAM>(bytesRead * 100 / size) : 100, 0);
      SetDlgItemTextA(progress, resid::kProcLine, line.c_str());
    }
    // The line's end goes; a carriage return of a file written on another system goes with it, so
    // that its statements still end in ";".
    if (!line.empty() && line.back() == '\n') line.pop_back();
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // A line that is wholly a comment is left out: appended without a line break it would turn
    // the statement that follows into comment text as well.
    const size_t first = line.find_first_not_of(" \t");
    if (first != std::string::npos && line.compare(first, 2, "--") == 0) continue;
    statement += line;
    if (!line.empty() && line.back() == ';') {
      execute(statement);
      statement.clear();
    }
  }
  std::free(buffer);
  if (!statement.empty()) execute(statement);
  // Where auto-commit is off, the statements' work stands only once this commit succeeds: a commit
  // that fails undoes it, and the run counts a failure.
  if (connection && !SqlSucceeded(connection->Commit())) {
    ++result.failures;
    const std::string error = connection->Message();
    if (each) each("COMMIT", false, error);
    if (log) std::fprintf(log, "COMMIT\r\nError Returned: %s\r\n", error.c_str());
  }
  connection.reset();
  if (progress && IsWindow(progress)) {
    SendDlgItemMessageA(progress, resid::kProcProgress, PBM_SETPOS, 100, 0);
    DestroyWindow(progress);
  }
  std::fclose(script);
  if (log) std::fclose(log);
  ShowWaitCursor(false);
  return result;
}

void RunScriptDialog(HWND owner) {
  RegisterAppResources();
  TRunScriptDlg dlg;
  DialogBoxFromResource(&dlg, "RunScript", owner, 0, 0);
}

}  // namespace varo
