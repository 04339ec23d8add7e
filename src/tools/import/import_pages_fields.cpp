// The import wizard's last three pages: which column feeds which attribute, fixed values for the
// attributes no column feeds, and the summary whose Finish saves the template.
#include <algorithm>

#include "model/model.h"
#include "sys/text_compare.h"
#include "tools/import/import_wizard.h"
#include "tools/import/import_wizard_pages.h"
#include "tools/import/line_split.h"
#include "win/win.h"

namespace varo::importwiz {

using namespace win;

namespace {

// Looks up an attribute of the entity by label, ignoring case, and returns the first match. It
// gives null when there is no entity, when the label is empty or when it is kNoTarget, so a
// mapping that points nowhere shows as kNoTarget.
const Attribute* AttributeByLabel(const Entity* e, const std::string& label) {
  if (!e || label.empty() || label == kNoTarget) return nullptr;
  for (const Attribute& a : e->attributes) {
    if (sys::EqualsNoCase(a.label, label)) return &a;
  }
  return nullptr;
}

// A list-view row was selected (by click or key): its index, else -1.
int NewlySelected(LPARAM lParam) {
  // The cast only holds because ListPageProc calls this just for notifications whose sender is the
  // page's list view.
  auto* nm = reinterpret_cast<NMLISTVIEW*>(lParam);
  if (nm->hdr.code != LVN_ITEMCHANGED) return -1;
  // Only a change into the selected state counts. The row losing the selection, and focus-only
  // changes on a row already selected, also send LVN_ITEMCHANGED; without this check they would
  // refill the controls below the list.
  if (!(nm->uNewState & LVIS_SELECTED) || (nm->uOldState & LVIS_SELECTED)) return -1;
  return nm->iItem;
}

// Pages 4 and 5 work alike: a list of three columns; a row selected there shows in the controls
// below the list, where a change goes into the template; Back asks first, since what the page did
// may be lost.
struct ListPage {
  // Control id of the list view. ListPageProc matches it against the sender of WM_NOTIFY to tell
  // row selections from the wizard's own notifications.
  int list;
  struct Column {
    const char* title;
    int width;
  } columns[3];
  void (*fill)(HWND page);                       // the page becomes the current one
  void (*select)(HWND page, int row);            // a row was selected
  void (*command)(HWND page, int id, int code);  // WM_COMMAND from a control
  void (*next)(HWND page);                       // Next was pressed (may be null: nothing to do)
  const char* backQuestion;
};

// Handles both list pages: messages are routed to the callbacks of `p`, and the wizard buttons get
// the same handling on both pages.
INT_PTR ListPageProc(const ListPage& p, HWND page, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG: {
      HWND list = GetDlgItem(page, p.list);
      // The three columns are added once, when the page is created; `fill` only replaces the rows.
      for (int i = 0; i < 3; ++i) AddColumn(list, i, p.columns[i].title, p.columns[i].width);
      return TRUE;
    }
    // Every WM_COMMAND is passed on, and the callback filters the control id and notification code
    // itself.
    case WM_COMMAND: p.command(page, LOWORD(wParam), HIWORD(wParam)); return TRUE;
    case WM_NOTIFY: {
      NMHDR* hdr = NotifyHeader(lParam);
      // List notifications are handled before the wizard codes and return FALSE, so the list
      // view's default processing still runs.
      if (hdr->idFrom == static_cast<UINT_PTR>(p.list)) {
        if (const int row = NewlySelected(lParam); row >= 0) p.select(page, row);
        return FALSE;
      }
      switch (hdr->code) {
        case PSN_SETACTIVE: return ActivatePage(page, PSWIZB_BACK | PSWIZB_NEXT, p.fill);
        case PSN_WIZNEXT:
          // With no `next` callback, FALSE lets the wizard go on as usual. Otherwise the callback
          // runs first and the page then replies 0.
          if (!p.next) return FALSE;
          p.next(page);
          return Reply(page, 0);
        case PSN_WIZBACK: return ConfirmBack(page, p.backQuestion);
      }
      return FALSE;
    }
  }
  return FALSE;
}

}  // namespace

// ---------------------------------------------------------------- 4. Mapping

namespace {

// The file's columns as mappings: their names from the first line, or "Field n".
std::vector<ImportFieldMapping> FileColumns(const ImportTemplate& t) {
  // Only the first line of the input file is read. An empty or unreadable file gives no columns,
  // and the mapping list then stays empty.
  std::vector<ImportFieldMapping> columns;
  const std::vector<std::string> first = FirstLines(InputPath(), 1);
  if (first.empty()) return columns;
  const std::vector<std::string> fields = SplitLine(first[0], t.fieldSeparator, t.stripQuotes);
  for (size_t i = 0; i < fields.size(); ++i) {
    // Numbering starts at 0: with fieldNames off, "a,b" gives "Field 0" and "Field 1". Each column
    // starts unmapped (kNoTarget).
    columns.push_back({t.fieldNames ? fields[i] : "Field " + std::to_string(i), kNoTarget});
  }
  return columns;
}

// Column 1 shows the attribute's label as the model spells it, not as the template stores it.
void ShowMapping(HWND list, int row, const ImportFieldMapping& m) {
  const Attribute* a = AttributeByLabel(Destination(), m.mappedTo);
  SetCell(list, row, 1, a ? a->label : kNoTarget);
  SetCell(list, row, 2, a ? a->helpText : "");
}

void FillMappingPage(HWND page) {
  ImportTemplate& t = CurrentImportTemplate();
  t.isNew = false;
  HWND combo = GetDlgItem(page, kTargetCombo);
  SendMessageA(combo, CB_RESETCONTENT, 0, 0);
  // The first item is the "no target" entry with item data -1. SelectMappingRow looks for -1 for
  // an unmapped column, and ChooseTarget treats a negative index as unmapping.
  SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kNoTarget));
  SendMessageA(combo, CB_SETITEMDATA, 0, -1);
  if (const Entity* e = Destination()) {
    for (const Attribute& a : e->attributes) {
      // Shadow attributes are left out, so they cannot be chosen as targets. Each item's data is
      // the attribute's index, so the lookups still work if the combo reorders its items.
      if (a.shadow) continue;
      const std::string text = (a.mandatory ? "*" : "") + a.label + " [" + a.helpText + "]";
      const LRESULT at = SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
      SendMessageA(combo, CB_SETITEMDATA, static_cast<WPARAM>(at), e->AttributeIndex(&a));
    }
  }
  std::vector<ImportFieldMapping> columns = FileColumns(t);
  // Earlier mappings are kept only when the file's column names match in number and order.
  // Otherwise, for example after a separator change turns 3 columns into 1, they are replaced by
  // fresh unmapped columns.
  bool same = columns.size() == t.mappings.size();
  for (size_t i = 0; same && i < columns.size(); ++i) same = columns[i].name == t.mappings[i].name;
  if (!same) t.mappings = std::move(columns);

  HWND list = GetDlgItem(page, kMapList);
  SendMessageA(list, LVM_DELETEALLITEMS, 0, 0);
  for (size_t i = 0; i < t.mappings.size(); ++i) {
    // Each row's data is its index in t.mappings; the rows are added in the same order.
    const int row = AddRow(list, {t.mappings[i].name}, static_cast<LPARAM>(i));
    ShowMapping(list, row, t.mappings[i]);
  }
  // No row is selected after a refill, so the edit and the combo are cleared to match.
  SetDlgItemTextA(page, kColumnEdit, "");
  SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
}

void SelectMappingRow(HWND page, int row) {
  const ImportTemplate& t = CurrentImportTemplate();
  if (row < 0 || static_cast<size_t>(row) >= t.mappings.size()) return;
  const ImportFieldMapping& m = t.mappings[static_cast<size_t>(row)];
  SetDlgItemTextA(page, kColumnEdit, m.name.c_str());
  HWND combo = GetDlgItem(page, kTargetCombo);
  const Attribute* a = AttributeByLabel(Destination(), m.mappedTo);
  // The combo item whose data equals the attribute index is chosen. When the target is missing or
  // is a shadow attribute, `select` stays 0, the "no target" entry.
  const int want = a ? Destination()->AttributeIndex(a) : -1;
  const int count = static_cast<int>(SendMessageA(combo, CB_GETCOUNT, 0, 0));
  int select = 0;
  for (int i = 0; i < count; ++i) {
    if (static_cast<int>(SendMessageA(combo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0)) == want) select = i;
  }
  SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(select), 0);
}

void ChooseTarget(HWND page) {
  ImportTemplate& t = CurrentImportTemplate();
  HWND list = GetDlgItem(page, kMapList);
  // Acts on the list's selected row. With no row selected, the combo change is ignored.
  const int row = SelectedRow(list);
  if (row < 0 || static_cast<size_t>(row) >= t.mappings.size()) return;
  HWND combo = GetDlgItem(page, kTargetCombo);
  const LRESULT item = SendMessageA(combo, CB_GETCURSEL, 0, 0);
  // CB_GETCURSEL gives a negative value when nothing is chosen, which maps to index -1 and so to
  // kNoTarget.
  const int index = item < 0 ? -1 : static_cast<int>(SendMessageA(combo, CB_GETITEMDATA, static_cast<WPARAM>(item), 0));
  const Entity* e = Destination();
  if (index < 0 || !e || static_cast<size_t>(index) >= e->attributes.size()) {
    t.mappings[static_cast<size_t>(row)].mappedTo = kNoTarget;
  } else {
    const std::string& label = e->attributes[static_cast<size_t>(index)].label;
    // An attribute is fed by one column at most: another column mapped to it lets go.
    for (size_t i = 0; i < t.mappings.size(); ++i) {
      if (static_cast<int>(i) != row && sys::EqualsNoCase(t.mappings[i].mappedTo, label)) {
        t.mappings[i].mappedTo = kNoTarget;
        ShowMapping(list, static_cast<int>(i), t.mappings[i]);
      }
    }
    // The label is stored in the model's spelling. Each later comparison ignores case.
    t.mappings[static_cast<size_t>(row)].mappedTo = label;
  }
  ShowMapping(list, row, t.mappings[static_cast<size_t>(row)]);
}

}  // namespace

INT_PTR MappingProc(HWND page, UINT msg, WPARAM wParam, LPARAM lParam) {
  // The lambdas capture nothing, so they convert to the plain function pointers of ListPage.
  // `next` is null because ChooseTarget already stores each choice when it is made.
  static constexpr ListPage kPage = {
      kMapList,
      {{"Import File Column Name", 150}, {"Mapped To", 150}, {"Description", 300}},
      FillMappingPage,
      SelectMappingRow,
      [](HWND page, int id, int code) {
        if (id == kTargetCombo && code == CBN_SELCHANGE) ChooseTarget(page);
      },
      nullptr,
      "Moving back to the previous page may lose any field mappings you have made.\nAre you sure you "
      "want to continue?"};
  return ListPageProc(kPage, page, msg, wParam, lParam);
}

// ---------------------------------------------------------------- 5. Fixed values

namespace {

void FillValuesPage(HWND page) {
  ImportTemplate& t = CurrentImportTemplate();
  t.isNew = false;
  HWND list = GetDlgItem(page, kValueList);
  SendMessageA(list, LVM_DELETEALLITEMS, 0, 0);
  const Entity* e = Destination();
  if (e) {
    // An attribute fed by a column is not listed, and any fixed value it had is dropped from the
    // template. A column mapped after a value was typed therefore wins.
    for (const Attribute& a : e->attributes) {
      bool fed = false;
      for (const ImportFieldMapping& m : t.mappings) fed = fed || sys::EqualsNoCase(m.mappedTo, a.label);
      if (fed) {
        std::erase_if(t.values, [&](const ImportFieldValue& v) { return sys::EqualsNoCase(v.name, a.label); });
        continue;
      }
      std::string value;
      for (const ImportFieldValue& v : t.values) {
        // If the template holds several values for one label, the last one is shown.
        if (sys::EqualsNoCase(v.name, a.label)) value = v.value;
      }
      // The row data is the attribute's index, which CommitValue reads back to find the label.
      AddRow(list, {a.label, value, a.helpText}, e->AttributeIndex(&a));
    }
  }
  SetDlgItemTextA(page, kLabelEdit, "");
  SetDlgItemTextA(page, kValueEdit, "");
}

// Takes the value edit's text as the selected row's fixed value (empty: none).
void CommitValue(HWND page) {
  HWND list = GetDlgItem(page, kValueList);
  const int row = SelectedRow(list);
  const Entity* e = Destination();
  if (row < 0 || !e) return;
  // The row data is checked against the attribute count before it is used as an index.
  const LPARAM index = RowData(list, row);
  if (index < 0 || static_cast<size_t>(index) >= e->attributes.size()) return;
  const std::string& label = e->attributes[static_cast<size_t>(index)].label;
  const std::string value = GetWindowTextString(GetDlgItem(page, kValueEdit));
  // An unchanged text leaves the template alone. This also covers leaving an empty edit on a row
  // that has no value.
  if (value == CellText(list, row, 1)) return;
  ImportTemplate& t = CurrentImportTemplate();
  auto it = std::find_if(t.values.begin(), t.values.end(),
                         [&](const ImportFieldValue& v) { return sys::EqualsNoCase(v.name, label); });
  // An empty text removes the value. Otherwise the existing entry is updated or a new one is
  // added, so there is at most one entry per label, ignoring case.
  if (value.empty()) {
    if (it != t.values.end()) t.values.erase(it);
  } else if (it != t.values.end()) {
    it->value = value;
  } else {
    t.values.push_back({label, value});
  }
  // The cell is updated so that the next comparison sees the stored value.
  SetCell(list, row, 1, value);
}

}  // namespace

INT_PTR ValuesProc(HWND page, UINT msg, WPARAM wParam, LPARAM lParam) {
  static constexpr ListPage kPage = {
      kValueList,
      {{"Column Name", 150}, {"Assigned Value", 140}, {"Description", 290}},
      FillValuesPage,
      [](HWND page, int row) {
        // The label and value are copied into the edits. The value edit's text is stored only when
        // it loses focus or when Next is pressed.
        HWND list = GetDlgItem(page, kValueList);
        SetDlgItemTextA(page, kLabelEdit, CellText(list, row, 0).c_str());
        SetDlgItemTextA(page, kValueEdit, CellText(list, row, 1).c_str());
      },
      [](HWND page, int id, int code) {
        if (id == kValueEdit && code == EN_KILLFOCUS) CommitValue(page);
      },
      // A value typed and not yet left counts too (the Next button may not take the focus).
      CommitValue,
      "Moving back to the previous page may lose any field value mappings you have made.\nAre you sure "
      "you want to continue?"};
  return ListPageProc(kPage, page, msg, wParam, lParam);
}

// ---------------------------------------------------------------- 6. Summary

namespace {

// One font is shared by the summary page: it is created in WM_INITDIALOG and deleted in
// WM_DESTROY.
HFONT g_headingFont = 0;

void FillSummary(HWND page) {
  const ImportTemplate& t = CurrentImportTemplate();
  HWND list = GetDlgItem(page, kSummaryList);
  SendMessageA(list, LB_RESETCONTENT, 0, 0);
  auto add = [&](const std::string& line) {
    SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
  };
  // The summary is rebuilt from the template each time the page becomes current, so it reflects
  // changes made on earlier pages.
  add("Template Name = " + t.name);
  add("Input FileName = " + t.inputFilename);
  if (t.skipRows > 0) add(std::to_string(t.skipRows) + " rows will be skipped.");
  if (t.validateRelatedRecords) add("Related record will be validated.");
  add(t.fieldSeparator == '\t' ? std::string("Field Seperator = <tab>")
                               : std::string("Field Seperator = ") + t.fieldSeparator);
  if (t.stripQuotes) add("Surrounding quotes will be removed from each field.");
  if (t.fieldNames) add("File contains the field names in the first row.");
  add("");
  add("The fields to be mapped are:");
  for (const ImportFieldMapping& m : t.mappings) {
    // Only columns that have a name and a target are listed, and below, only non-empty fixed
    // values.
    if (!m.name.empty() && m.mappedTo != kNoTarget) add("Field " + m.name + " mapped to Field " + m.mappedTo);
  }
  add("");
  add("The database fields to be assigned set values are:");
  for (const ImportFieldValue& v : t.values) {
    if (!v.value.empty()) add("Database Field " + v.name + " set to the value " + v.value);
  }
}

void SaveTemplate(HWND page) {
  ImportTemplate& t = CurrentImportTemplate();
  // A template without a file gets a path from the import folder and its name. The path is kept in
  // t.file, so later saves write to the same file.
  if (t.file.empty()) t.file = TemplatePath(ImportFolder(), t.name);
  // When writing fails, a box says so. The page replies FALSE either way, so Finish goes ahead.
  if (WriteTemplateFile(t, t.file)) return;
  const std::string text = "The template file " + t.file +
                           " could not be created.  Check your file permission settings and whether an "
                           "existing file is present and is Read Only";
  MessageBoxA(page, text.c_str(), "Could not save template file", MB_OK | MB_ICONEXCLAMATION);
}

}  // namespace

INT_PTR SummaryProc(HWND page, UINT msg, WPARAM, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG:
      // The negative height asks GDI for a character height of 13 logical units, in bold Tahoma.
      g_headingFont = CreateFontA(-13, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, "Tahoma");
      SendDlgItemMessageA(page, kHeading, WM_SETFONT, static_cast<WPARAM>(g_headingFont), TRUE);
      return TRUE;
    case WM_DESTROY:
      if (g_headingFont) DeleteObject(g_headingFont);
      // The handle is reset to 0 so that a later WM_DESTROY does not delete it a second time.
      g_headingFont = 0;
      return FALSE;
    case WM_NOTIFY:
      switch (NotifyHeader(lParam)->code) {
        // The last page offers Back and Finish instead of Next.
        case PSN_SETACTIVE: return ActivatePage(page, PSWIZB_BACK | PSWIZB_FINISH, FillSummary);
        case PSN_WIZFINISH: SaveTemplate(page); return Reply(page, FALSE);
      }
      return FALSE;
  }
  return FALSE;
}

}  // namespace varo::importwiz
