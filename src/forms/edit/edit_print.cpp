// Printing the form's record (the screen dump) and the report program's acknowledgement.
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "config/ui_hooks.h"
#include "forms/edit/edit_dlg.h"
#include "forms/edit/screen_dump.h"
#include "records/record.h"
#include "sys/process.h"
#include "win/win.h"

namespace varo {
namespace {

struct Destination {
  std::string device, output;
};

Destination ChosenDestination(const win::PRINTDLGA& pd) {
  Destination d;
  if (!pd.hDevNames) return d;
  const char* base = static_cast<const char*>(win::GlobalLock(pd.hDevNames));
  if (!base) return d;
  const auto* names = reinterpret_cast<const win::DEVNAMES*>(base);
  d.device = base + names->wDeviceOffset;
  d.output = base + names->wOutputOffset;
  win::GlobalUnlock(pd.hDevNames);
  return d;
}

}  // namespace

std::vector<edit::ScreenDumpRow> ScreenDumpRows(TDBRecord& record) {
  std::vector<edit::ScreenDumpRow> rows;
  const Entity& e = *record.GetEntity();
  for (size_t i = 0; i < e.attributes.size(); ++i) {
    const Attribute& a = e.attributes[i];
    if (a.shadow || a.hidden) continue;
    rows.push_back({a.name, record.Value(static_cast<int>(i))});
  }
  return rows;
}

void TEditDlg::OnPrint() {
  using namespace win;
  SetMessage("");
  if (!ReadRecord()) return;
  PRINTDLGA pd;
  pd.lStructSize = sizeof pd;
  pd.hwndOwner = hwnd_;
  pd.Flags = PD_NOPAGENUMS | PD_NOSELECTION;
  if (!PrintDlgA(&pd)) return;
  const Destination dest = ChosenDestination(pd);
  if (pd.hDevNames) GlobalFree(pd.hDevNames);
  if (pd.hDevMode) GlobalFree(pd.hDevMode);

  const std::string caption = entity_->title.empty() ? entity_->name : entity_->title;
  std::string tmp = (std::filesystem::temp_directory_path() / "varo-print-XXXXXX").string();
  const int fd = ::mkstemp(tmp.data());
  if (fd < 0) {
    SetMessage("The print-out could not be prepared");
    return;
  }
  ::close(fd);
  if (!edit::RenderScreenDump(tmp, caption + " Screen Dump", ScreenDumpRows(*record_))) {
    std::filesystem::remove(tmp);
    SetMessage("The print-out could not be prepared");
    return;
  }
  if (dest.device.empty() || dest.device == kPdfFileDestination || dest.output == "FILE:") {
    char path[4096] = {0};
    std::snprintf(path, sizeof path, "%s.pdf", caption.c_str());
    OPENFILENAMEA ofn;
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = hwnd_;
    ofn.lpstrFilter = "PDF files (*.pdf)|*.pdf|All Files(*.*)|*.*||";
    ofn.lpstrFile = path;
    ofn.nMaxFile = sizeof path;
    ofn.lpstrDefExt = "pdf";
    ofn.lpstrTitle = "Print to file";
    ofn.Flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST;
    if (GetSaveFileNameA(&ofn)) {
      std::error_code ec;
      std::filesystem::copy_file(tmp, path, std::filesystem::copy_options::overwrite_existing, ec);
      SetMessage(ec ? "The print-out could not be saved" : "Print-out saved");
    }
  } else {
    const sys::ProcessResult r = sys::StartProcess("lp", {"-d", dest.device, tmp}, sys::WaitMode::UntilExit);
    if (!r.started || r.exitCode != 0)
      ShowMessageBox("The print-out could not be sent to " + dest.device, "Print", mb::kOk | mb::kIconExclamation);
    else
      SetMessage("Print-out sent to " + dest.device);
  }
  std::filesystem::remove(tmp);
}

void TEditDlg::OnReportMessage() {
  TDBRecord fresh(*record_);
  if (fresh.Reload()) record_->CopyFrom(fresh);
  RecalculateForForm(*record_);
  ShowRecord();
  RefreshListCounts();
  NotifyOthers();
}

}  // namespace varo
