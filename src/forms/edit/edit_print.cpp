// Printing the form's record (the screen dump) and the report program's acknowledgement.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "config/ui_hooks.h"
#include "forms/edit/edit_dlg.h"
#include "forms/edit/edit_values.h"
#include "forms/templates/attribute_layout.h"
#include "forms/edit/screen_dump.h"
#include "records/record.h"
#include "sys/process.h"
#include "sys/text_compare.h"
#include "values/picture.h"
#include "win/win.h"
#include "forms/dialogs/file_choice.h"

namespace varo {
namespace {

// The printer's device name and its output port, as chosen in the print dialog.
struct Destination {
  std::string device, output;
};

// Both fields stay empty when there is no DEVNAMES block or it cannot be locked. The offsets count
// from the start of the block to null-terminated strings.
Destination ChosenDestination(const win::PRINTDLGA& pd) {
  Destination d;
  if (!pd.hDevNames) return d;
  const char* base = static_cast<const char*>(win::GlobalLock(pd.hDevNames));
  if (!base) return d;
  const auto* names = reinterpret_cast<const win::DEVNAMES*>(base);
  d.device = base + names->wDeviceOffset;
  d.output = base + names->wOutputOffset;
  // The strings were copied into std::string first, so the block can be unlocked.
  win::GlobalUnlock(pd.hDevNames);
  return d;
}

// A length of 0 or less, an empty item or CB_ERR, gives an empty string. The extra character holds
// the terminator, and resize to strlen trims it off.
std::string ItemText(win::HWND combo, int index) {
  using namespace win;
  const LRESULT length = SendMessageA(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
  if (length <= 0) return {};
  std::string text(static_cast<size_t>(length) + 1, '\0');
  SendMessageA(combo, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
  text.resize(std::strlen(text.c_str()));
  return text;
}

// The text the form shows for attribute i (its record value when it has no control): the item of
// a radio group or drop-list, "Yes" or "No" for a check box, a date as its picture writes it.
std::string DisplayedText(TEditDlg& form, int i) {
  using namespace win;
  const Attribute& a = form.GetEntity().attributes[static_cast<size_t>(i)];
  const std::string& value = form.GetRecord()->Value(i);
  const AttributeKind kind = KindOf(a);
  // A radio group gives the text of its first checked button, or an empty string when none is
  // checked.
  if (kind == AttributeKind::RadioGroup) {
    const int count = a.codeList ? static_cast<int>(a.codeList->items.size()) : 0;
    for (int k = 0; k < count; ++k) {
      win::HWND b = form.Control(a.page, formid::kRadioBase + formid::kRadioStep * i + k);
      if (b && SendMessageA(b, BM_GETCHECK, 0, 0) == BST_CHECKED) return a.codeList->items[static_cast<size_t>(k)].text;
    }
    return {};
  }
  win::HWND c = form.AttributeControl(i, formid::kValue);
  if (!c) return value;
  if (kind == AttributeKind::CheckBox) {
    const LRESULT s = SendMessageA(c, BM_GETCHECK, 0, 0);
    // An indeterminate check box gives an empty string.
    return s == BST_CHECKED ? "Yes" : s == BST_UNCHECKED ? "No" : "";
  }
  if (kind == AttributeKind::ComboBox && edit::IsDropList(c)) {
    const int s = static_cast<int>(SendMessageA(c, CB_GETCURSEL, 0, 0));
    if (s < 0 || (s == 0 && !a.notNull)) return {};  // the blank entry of a nullable list
    return ItemText(c, s);
  }
  if (edit::IsDatePicker(c)) {
    // A type 9 value equal to 1901-01-01 prints blank, as an empty one does. Types 10 and 11 use
    // the time and timestamp pictures, and every other type the date picture.
    if (value.empty() || (a.typeCode == 9 && value == "1901-01-01")) return {};
    if (a.typeCode == 10) return SqlTimeToDisplay(value, EffectivePicture(a.flags, PictureKind::Time));
    if (a.typeCode == 11) return SqlTimestampToDisplay(value, EffectivePicture(a.flags, PictureKind::Timestamp));
    return SqlDateToDisplay(value, EffectivePicture(a.flags, PictureKind::Date));
  }
  return form.ControlText(c);
}

// One row per field the form shows: its label and what the form shows in it.
std::vector<edit::ScreenDumpRow> ScreenDumpRows(TEditDlg& form) {
  // Shadow and hidden attributes are left out. Ampersands are stripped from labels, so "&Name"
  // prints as "Name", and an empty label falls back to the attribute's name.
  std::vector<edit::ScreenDumpRow> rows;
  const Entity& e = form.GetEntity();
  for (size_t i = 0; i < e.attributes.size(); ++i) {
    const Attribute& a = e.attributes[i];
    if (a.shadow || a.hidden) continue;
    std::string label = a.label;
    label.erase(std::remove(label.begin(), label.end(), '&'), label.end());
    rows.push_back({label.empty() ? a.name : label, DisplayedText(form, static_cast<int>(i))});
  }
  return rows;
}

// A name typed without ".pdf" (in any letter case) gets it.
std::string WithPdfExtension(const std::string& path) {
  // Only the file name is checked. "report.PDF" is kept, "report.pdf.bak" gets ".pdf" added, and a
  // name that is exactly ".pdf" becomes ".pdf.pdf".
  const std::string name = std::filesystem::path(path).filename().string();
  if (name.size() > 4 && sys::EqualsNoCase(name.substr(name.size() - 4), ".pdf")) return path;
  return path + ".pdf";
}

}  // namespace

void TEditDlg::OnPrint() {
  using namespace win;
  SetMessage("");
  // When the record cannot be read from the form, nothing is printed.
  if (!ReadRecord()) return;
  PRINTDLGA pd;
  pd.lStructSize = sizeof pd;
  pd.hwndOwner = hwnd_;
  pd.Flags = PD_NOPAGENUMS | PD_NOSELECTION;
  if (!PrintDlgA(&pd)) return;
  // The names are copied out before the dialog's handles are freed.
  const Destination dest = ChosenDestination(pd);
  if (pd.hDevNames) GlobalFree(pd.hDevNames);
  if (pd.hDevMode) GlobalFree(pd.hDevMode);

  const std::string caption = entity_->title.empty() ? entity_->name : entity_->title;
  // mkstemp creates the file and replaces XXXXXX in place; the descriptor is closed because the
  // dump is then written by path.
  std::string tmp = (std::filesystem::temp_directory_path() / "varo-print-XXXXXX").string();
  const int fd = ::mkstemp(tmp.data());
  if (fd < 0) {
    SetMessage("The print-out could not be prepared");
    return;
  }
  ::close(fd);
  // When rendering fails, the temporary file is removed here, since the removal at the end is not
  // reached.
  if (!edit::RenderScreenDump(tmp, caption + " Screen Dump", ScreenDumpRows(*this))) {
    std::filesystem::remove(tmp);
    SetMessage("The print-out could not be prepared");
    return;
  }
  // The output goes to a file when no device was named, when the PDF destination was chosen, or
  // when the port is "FILE:".
  if (dest.device.empty() || dest.device == kPdfFileDestination || dest.output == "FILE:") {
    FileQuestion q;
    q.save = true;
    q.title = "Print to file";
    q.filter = "PDF files (*.pdf)|*.pdf|All Files(*.*)|*.*||";
    q.initial = caption + ".pdf";
    q.defaultExtension = "pdf";
    q.flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST;
    if (const auto chosen = AskFileName(hwnd_, q)) {
      const std::string target = WithPdfExtension(*chosen);
      std::error_code ec;
      std::filesystem::copy_file(tmp, target, std::filesystem::copy_options::overwrite_existing, ec);
      SetMessage(ec ? "The print-out could not be saved" : "Print-out saved");
      // The person sees what was saved (in the browser display: a new tab).
      if (!ec) (void)sys::OpenWithAssociatedProgram(target);
    }
  } else {
    // The file is handed to lp for the chosen device, and the call waits until lp exits; a failed
    // start or a nonzero exit code counts as failure.
    const sys::ProcessResult r = sys::StartProcess("lp", {"-d", dest.device, tmp}, sys::WaitMode::UntilExit);
    if (!r.started || r.exitCode != 0)
      ShowMessageBox("The print-out could not be sent to " + dest.device, "Print", mb::kOk | mb::kIconExclamation);
    else
      SetMessage("Print-out sent to " + dest.device);
  }
  // The temporary file is removed on every path past rendering, including a cancelled file dialog.
  std::filesystem::remove(tmp);
}

// Reloading works on a copy, so a failed reload leaves the shown record untouched. The steps after
// it run in either case.
void TEditDlg::OnReportMessage() {
  TDBRecord fresh(*record_);
  if (fresh.Reload()) record_->CopyFrom(fresh);
  RecalculateForForm(*record_);
  ShowRecord();
  lists_->Refresh();
  NoteShownValues();
  NotifyOthers();
}

}  // namespace varo
