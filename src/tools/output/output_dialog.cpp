// The Output Records dialog (see output_dialog.h).
#include "tools/output/output_dialog.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>

#include "model/model.h"
#include "records/record_list.h"
#include "sys/process.h"
#include "tools/output/output_company.h"
#include "tools/output/output_rows.h"
#include "tools/tool_progress.h"
#include "win/win.h"
#include "forms/dialogs/file_choice.h"

namespace varo {

using namespace win;

namespace {

using win::HWND;

// Control ids of the template below. kCreate, kOpen and kPrint must stay consecutive, because
// CheckRadioButton treats them as a range.
constexpr int kName = 1000, kBrowse = 1001, kFormat = 1002, kCreate = 1003, kOpen = 1004, kPrint = 1005,
              kProgress = 1007, kHeadings = 1008, kAllFields = 1009, kStatus = 140;

// Per-dialog data, stored in the window's DWLP_USER slot at WM_INITDIALOG and read back by StateOf
// for later messages.
struct State {
  Entity* entity;
  TDBRecList* list;
  // Attribute indexes of the columns the calling window shows, in its order.
  std::vector<int> columns;
};

State* StateOf(HWND h) { return reinterpret_cast<State*>(GetWindowLongPtrA(h, DWLP_USER)); }

// Texts longer than 1023 characters come back cut, because GetDlgItemTextA truncates to the
// buffer.
std::string Text(HWND h, int id) {
  char buffer[1024] = {};
  GetDlgItemTextA(h, id, buffer, sizeof buffer);
  return buffer;
}

// Maps the combo's selected text back to its format by comparing it with OutputFormatText. With no
// selection (CB_ERR, -1) the text stays empty, no format matches, and Csv is the result.
OutputFormat SelectedFormat(HWND h) {
  char text[64] = {};
  const LRESULT at = SendDlgItemMessageA(h, kFormat, CB_GETCURSEL, 0, 0);
  if (at >= 0) SendDlgItemMessageA(h, kFormat, CB_GETLBTEXT, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(text));
  for (OutputFormat f : {OutputFormat::Text, OutputFormat::Csv, OutputFormat::Html}) {
    if (std::string(text) == OutputFormatText(f)) return f;
  }
  return OutputFormat::Csv;
}

void Init(HWND h, State& s) {
  // The default name uses the .csv extension to match the Csv entry selected below.
  SetDlgItemTextA(h, kName, (s.entity->name + ".csv").c_str());
  for (OutputFormat f : {OutputFormat::Text, OutputFormat::Csv, OutputFormat::Html}) {
    SendDlgItemMessageA(h, kFormat, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(OutputFormatText(f)));
  }
  // Index 1 is Csv, because the items were added in the order Text, Csv, Html.
  SendDlgItemMessageA(h, kFormat, CB_SETCURSEL, 1, 0);
  // Selects "Open and view file" among the three action buttons.
  CheckRadioButton(h, kCreate, kPrint, kOpen);
  CheckDlgButton(h, kHeadings, BST_CHECKED);
}

void Browse(HWND h) {
  FileQuestion q;
  q.save = true;
  q.filter = "Text Files(*.txt;*.csv)\0*.txt;*.csv\0HTML Files(*.htm)\0*.htm\0All Files(*.*)\0*.*\0\0";
  q.initial = Text(h, kName);
  if (const auto chosen = AskFileName(h, q)) SetDlgItemTextA(h, kName, chosen->c_str());
}

void Process(HWND h, State& s) {
  const std::string file = Text(h, kName);
  std::vector<OutputColumnRef> columns;
  for (int index : s.columns) {
    const Attribute& a = s.entity->attributes[static_cast<size_t>(index)];
    // The header is left empty so that the attribute's label is used. A column is hidden when its
    // flags are exactly "noshow".
    columns.push_back({index, "", a.flags == "noshow"});
  }
  OutputOptions o;
  o.format = SelectedFormat(h);
  o.headings = IsDlgButtonChecked(h, kHeadings) == BST_CHECKED;
  o.allFields = IsDlgButtonChecked(h, kAllFields) == BST_CHECKED;
  o.modelName = GlobalModel().name;
  o.entityTitle = s.entity->title;
  o.date = TodayText();
  // The company table is read only for HTML; if no row is found, the page gets no report heading.
  if (o.format == OutputFormat::Html) o.company = ReadCompanyHeading();
  // Both callbacks run synchronously inside WriteOutput, so capturing the dialog handle by value
  // is enough.
  o.status = [h](const std::string& text) { ShowToolStatus(h, kStatus, text); };
  o.progress = [h](int percent) { ShowToolProgress(h, kProgress, percent); };
  const OutputResult r = WriteOutput(file, RecordListRows(*s.list, *s.entity, columns), o);
  // A failure has already been reported in the status line through o.status, so nothing more is
  // shown here.
  if (!r.created) return;
  // Opening or printing happens only after a successful write; "Create" has no step after the
  // write.
  if (IsDlgButtonChecked(h, kOpen) == BST_CHECKED) {
    if (!sys::OpenWithAssociatedProgram(file)) SetDlgItemTextA(h, kStatus, "Could not open specified file!!");
  } else if (IsDlgButtonChecked(h, kPrint) == BST_CHECKED) {
    if (!sys::PrintFile(file)) SetDlgItemTextA(h, kStatus, "Could not print specified file!!");
  }
}

INT_PTR Proc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG:
      // Keeps the State pointer passed by OpenOutputDialog so StateOf can find it on later
      // messages.
      SetWindowLongPtrA(h, DWLP_USER, lParam);
      Init(h, *reinterpret_cast<State*>(lParam));
      return TRUE;
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      const int code = HIWORD(wParam);
      // Process stays disabled while the file name is empty.
      if (id == kName && code == EN_CHANGE) {
        EnableWindow(GetDlgItem(h, IDOK), !Text(h, kName).empty());
      } else if (id == kFormat && code == CBN_SELCHANGE) {
        const std::string name = Text(h, kName);
        // Changing the format rewrites the extension: "out.csv" becomes "out.htm" and "a.b.csv"
        // becomes "a.htm". An empty name is left alone.
        if (!name.empty()) SetDlgItemTextA(h, kName, OutputFileNameFor(name, SelectedFormat(h)).c_str());
      } else if (id == kBrowse) {
        Browse(h);
      } else if (id == IDOK) {
        Process(h, *StateOf(h));
      } else if (id == IDCANCEL) {
        EndDialog(h, 0);
      } else {
        // Other commands are reported as unhandled so the dialog manager's default processing
        // applies.
        return FALSE;
      }
      return TRUE;
    }
    // Closing the window ends the dialog with 0, like the Close button.
    case WM_CLOSE: EndDialog(h, 0); return TRUE;
  }
  return FALSE;
}

std::vector<std::uint8_t> Template() {
  // Positions and sizes are in dialog units.
  DialogTemplateWriter t(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 30, 20, 260, 170, "Output Records");
  t.AddItem(atom::kStatic, "File name:", -1, 7, 9, 40, 10, SS_LEFT);
  t.AddItem(atom::kEdit, "", kName, 50, 7, 150, 12, WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL);
  t.AddItem(atom::kButton, "&Browse", kBrowse, 205, 6, 48, 14, WS_TABSTOP);
  t.AddItem(atom::kStatic, "Format:", -1, 7, 27, 40, 10, SS_LEFT);
  t.AddItem(atom::kComboBox, "", kFormat, 50, 25, 150, 60, WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST);
  t.AddItem(atom::kButton, "Include Column  Headings", kHeadings, 50, 43, 150, 10, WS_TABSTOP | BS_AUTOCHECKBOX);
  t.AddItem(atom::kButton, "Output ALL fields", kAllFields, 50, 56, 150, 10, WS_TABSTOP | BS_AUTOCHECKBOX);
  t.AddItem(atom::kButton, "Action Required:", -1, 7, 70, 193, 48, BS_GROUPBOX);
  // WS_GROUP on the first radio button starts the group, so the arrow keys move among the three
  // action buttons.
  t.AddItem(atom::kButton, "Create", kCreate, 15, 82, 150, 10, WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON);
  t.AddItem(atom::kButton, "Open and view file", kOpen, 15, 93, 150, 10, BS_AUTORADIOBUTTON);
  t.AddItem(atom::kButton, "Print file", kPrint, 15, 104, 150, 10, BS_AUTORADIOBUTTON);
  // The progress bar has no predefined class atom, so it is named by its window class.
  t.AddItem(0, PROGRESS_CLASS, "", kProgress, 7, 124, 246, 9, WS_BORDER);
  t.AddItem(atom::kStatic, "", kStatus, 7, 138, 246, 10, SS_LEFT | SS_NOPREFIX);
  t.AddItem(atom::kButton, "&Process", IDOK, 150, 152, 50, 14, WS_TABSTOP | BS_DEFPUSHBUTTON);
  t.AddItem(atom::kButton, "&Close", IDCANCEL, 205, 152, 48, 14, WS_TABSTOP);
  return t.Bytes();
}

}  // namespace

void OpenOutputDialog(win::HWND owner, Entity& entity, TDBRecList* list, const std::vector<int>& columns) {
  // A null list opens no dialog at all and returns at once.
  if (!list) return;
  // The template is built on the first call only and reused by every later dialog.
  static const std::vector<std::uint8_t> bytes = Template();
  // The state lives in this frame, and the dialog keeps a pointer to it, which is valid because
  // DialogBoxIndirectParamA returns only once the dialog has ended.
  State s{&entity, list, columns};
  DialogBoxIndirectParamA(0, bytes.data(), owner, Proc, reinterpret_cast<LPARAM>(&s));
}

}  // namespace varo
