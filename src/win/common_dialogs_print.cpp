// The print and print set-up dialogs as ordinary modal dialogs of the layer.
//
//   1. print queues   2. settings and the DEVMODE / DEVNAMES blocks   3. the dialog   4. PrintDlgA
#include "win/common_dialogs_print.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "sys/process.h"
#include "win/control_defs.h"
#include "win/dialog.h"
#include "win/dialog_template.h"
#include "win/message_box.h"
#include "win/printing.h"
#include "win/window.h"

extern char** environ;

namespace win {
namespace {

// ---- 1. Print queues -------------------------------------------------------------------------

std::function<std::vector<std::string>()>& QueueSource() {
  // The source lives in a function-local static, so it is built on first use and shared by every
  // call in the process. It stays empty until SetPrintQueueSource installs one.
  static std::function<std::vector<std::string>()> source;
  return source;
}

// Runs a fixed program (no shell) and returns its standard output, or nothing when it cannot be
// started, fails or takes longer than the timeout (a hung print system must not hang the UI).
bool Capture(const std::vector<std::string>& argv, std::string* out) {
  // argv[0] names the program and the rest are its arguments, so an empty list leaves nothing to
  // run.
  if (argv.empty()) return false;
  // Through the one place children are started (clean signal state, no inherited descriptors).
  return varo::sys::CaptureOutput(argv[0], std::vector<std::string>(argv.begin() + 1, argv.end()),
                                  std::chrono::seconds(3), out);
}

// Each line of `lpstat -e` output becomes one queue name, with trailing CR and spaces trimmed and
// blank lines skipped. For example, "office\r\nlab \n" gives {"office", "lab"}.
std::vector<std::string> SystemQueues() {
  std::string text;
  std::vector<std::string> queues;
  // A failed or timed-out run yields an empty list, and ListPrintDestinations then offers only
  // kPdfFileDestination.
  if (!Capture({"lpstat", "-e"}, &text)) return queues;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    if (!line.empty()) queues.push_back(line);
    // Stepping past the newline moves to the next line. When the last line has no newline, end
    // equals size and the loop stops.
    start = end + 1;
  }
  // The system's default destination first ("system default destination: NAME").
  std::string def;
  // The order changes only when a default is reported and it is already one of the listed queues.
  if (Capture({"lpstat", "-d"}, &def)) {
    // The name is whatever follows the first ": ". For example, "system default destination:
    // lab\n" gives "lab" once the newline is trimmed.
    size_t colon = def.find(": ");
    if (colon != std::string::npos) {
      std::string name = def.substr(colon + 2);
      while (!name.empty() && (name.back() == '\n' || name.back() == ' ')) name.pop_back();
      auto it = std::find(queues.begin(), queues.end(), name);
      // rotate moves the default to the front and keeps the others in order: {a, b, lab, c}
      // becomes {lab, a, b, c}. PrintDlgA and the dialog both treat front() as the default.
      if (it != queues.end()) std::rotate(queues.begin(), it, it + 1);
    }
  }
  return queues;
}

// ---- 2. Settings and the DEVMODE / DEVNAMES blocks -------------------------------------------

struct Paper {
  // The order of kPapers is the order of the Size combo, and ReadDialog maps a combo index back
  // with kPapers[i], so the two must stay aligned.
  const char* name;
  short code;
};
constexpr Paper kPapers[] = {
    {"A4", DMPAPER_A4}, {"Letter", DMPAPER_LETTER}, {"Legal", DMPAPER_LEGAL}, {"A3", DMPAPER_A3}, {"A5", DMPAPER_A5}};

// The choice is carried through one call, starting as A4, portrait, one copy, not collated, with
// no device.
struct Settings {
  std::string device;
  short orientation = DMORIENT_PORTRAIT;
  short paper = DMPAPER_A4;
  short copies = 1;
  bool collate = false;
};

// Reads what the program passed back from an earlier call (either block may be missing).
void ReadBlocks(const PRINTDLGA& pd, Settings* s) {
  // The device mode is read only when the block holds a whole DEVMODEA. Smaller blocks leave the
  // defaults in place.
  if (auto* dm = static_cast<DEVMODEA*>(GlobalLock(pd.hDevMode))) {
    if (GlobalSize(pd.hDevMode) >= sizeof(DEVMODEA)) {
      // The length is bounded by CCHDEVICENAME, so a name filling all 32 characters without a
      // terminator is still read safely.
      s->device.assign(dm->dmDeviceName, strnlen(dm->dmDeviceName, CCHDEVICENAME));
      if (dm->dmOrientation == DMORIENT_LANDSCAPE) s->orientation = DMORIENT_LANDSCAPE;
      // A paper code not in kPapers keeps the current paper, so the Size combo always has a
      // matching entry.
      for (const Paper& p : kPapers)
        if (dm->dmPaperSize == p.code) s->paper = p.code;
      // A copy count of zero or less keeps the current count of 1.
      if (dm->dmCopies > 0) s->copies = dm->dmCopies;
      s->collate = dm->dmCollate == DMCOLLATE_TRUE;
    }
    GlobalUnlock(pd.hDevMode);
  }
  // The DEVNAMES block is read second, so its device name overrides the one from the device mode.
  if (auto* dn = static_cast<const char*>(GlobalLock(pd.hDevNames))) {
    size_t size = GlobalSize(pd.hDevNames);
    DEVNAMES names;
    // The block must be larger than the header, leaving at least one byte for a name.
    if (size > sizeof names) {
      std::memcpy(&names, dn, sizeof names);
      // The offset must point past the header and inside the block. strnlen is bounded by the
      // bytes that remain, so an unterminated name stops at the block's end.
      if (names.wDeviceOffset >= sizeof names && names.wDeviceOffset < size)
        s->device.assign(dn + names.wDeviceOffset, strnlen(dn + names.wDeviceOffset, size - names.wDeviceOffset));
    }
    GlobalUnlock(pd.hDevNames);
  }
}

// Writes the blocks, reusing the program's own when they are big enough.
void WriteBlocks(PRINTDLGA* pd, const Settings& s, bool isDefault) {
  // A block too small for a DEVMODEA is freed and replaced. The caller must therefore take the new
  // handle from pd.
  if (GlobalSize(pd->hDevMode) < sizeof(DEVMODEA)) {
    if (pd->hDevMode) GlobalFree(pd->hDevMode);
    pd->hDevMode = GlobalAlloc(GHND, sizeof(DEVMODEA));
  }
  if (auto* dm = static_cast<DEVMODEA*>(GlobalLock(pd->hDevMode))) {
    *dm = DEVMODEA{};
    // snprintf truncates a long device name to 31 characters plus the terminator.
    std::snprintf(dm->dmDeviceName, sizeof dm->dmDeviceName, "%s", s.device.c_str());
    dm->dmSize = sizeof(DEVMODEA);
    dm->dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES | DM_COLLATE;
    dm->dmOrientation = s.orientation;
    dm->dmPaperSize = s.paper;
    dm->dmCopies = s.copies;
    dm->dmCollate = s.collate ? DMCOLLATE_TRUE : DMCOLLATE_FALSE;
    GlobalUnlock(pd->hDevMode);
  }
  // The PDF destination uses the "pdf" driver with output "FILE:". Queues use "lp" with an empty
  // output name.
  const std::string driver = s.device == kPdfFileDestination ? "pdf" : "lp";
  const std::string output = s.device == kPdfFileDestination ? "FILE:" : "";
  // The block starts with room for the header, and each name is appended with its NUL. Offsets
  // count bytes from the block's start. For device "lab", the driver "lp" is at 8, "lab" at 11 and
  // the empty output at 15, for 16 bytes in all.
  std::vector<char> bytes(sizeof(DEVNAMES));
  DEVNAMES names;
  names.wDriverOffset = static_cast<WORD>(bytes.size());
  bytes.insert(bytes.end(), driver.begin(), driver.end()), bytes.push_back(0);
  names.wDeviceOffset = static_cast<WORD>(bytes.size());
  bytes.insert(bytes.end(), s.device.begin(), s.device.end()), bytes.push_back(0);
  names.wOutputOffset = static_cast<WORD>(bytes.size());
  bytes.insert(bytes.end(), output.begin(), output.end()), bytes.push_back(0);
  names.wDefault = isDefault ? DN_DEFAULTPRN : 0;
  // The header is copied in last because the offsets are known only once every name has been
  // appended.
  std::memcpy(bytes.data(), &names, sizeof names);
  // The caller's block is reused when it is large enough. Otherwise it is freed and replaced, as
  // with the device mode.
  if (GlobalSize(pd->hDevNames) < bytes.size()) {
    if (pd->hDevNames) GlobalFree(pd->hDevNames);
    pd->hDevNames = GlobalAlloc(GHND, bytes.size());
  }
  if (void* p = GlobalLock(pd->hDevNames)) {
    std::memcpy(p, bytes.data(), bytes.size());
    GlobalUnlock(pd->hDevNames);
  }
}

// PD_RETURNDC / PD_RETURNIC: a printer DC for the choice (printing.h).
void ReturnDc(PRINTDLGA* pd, const Settings& s, bool toFile) {
  // Without PD_RETURNDC or PD_RETURNIC, hDC stays at the 0 that PrintDlgA set.
  if (!(pd->Flags & (PD_RETURNDC | PD_RETURNIC))) return;
  DEVMODEA mode;
  mode.dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES | DM_COLLATE;
  mode.dmOrientation = s.orientation, mode.dmPaperSize = s.paper, mode.dmCopies = s.copies;
  mode.dmCollate = s.collate ? DMCOLLATE_TRUE : DMCOLLATE_FALSE;
  bool pdf = s.device == kPdfFileDestination;
  // The PDF destination always writes to a file. A queue writes to a file only when "Print to
  // file" was checked.
  pd->hDC = CreateDCA(pdf ? "pdf" : "lp", s.device.c_str(), pdf || toFile ? "FILE:" : "", &mode);
}

// ---- 3. The dialog ---------------------------------------------------------------------------

struct PrintDialog {
  // The caller's structure, read for flags and page limits while the dialog runs.
  PRINTDLGA* pd = nullptr;
  // True for the print set-up layout (paper and orientation), false for the print layout.
  bool setup = false;
  std::vector<std::string> destinations;
  Settings settings;
  // These are meaningful only when rangeFlags is PD_PAGENUMS.
  WORD from = 0, to = 0;
  DWORD rangeFlags = PD_ALLPAGES;
  bool toFile = false;
};

// The pointer is stored on WM_INITDIALOG, so messages that arrive earlier find null.
PrintDialog* StateOf(HWND h) { return reinterpret_cast<PrintDialog*>(GetWindowLongPtrA(h, DWLP_USER)); }

// Returns the selected item's text, or an empty string when nothing is selected. The buffer gets
// one extra byte for the terminator, which is trimmed afterwards.
std::string ComboText(HWND h, int id) {
  LRESULT i = SendDlgItemMessageA(h, id, CB_GETCURSEL, 0, 0);
  if (i < 0) return {};
  LRESULT len = SendDlgItemMessageA(h, id, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0);
  std::string s(static_cast<size_t>(std::max<LRESULT>(len, 0)) + 1, '\0');
  SendDlgItemMessageA(h, id, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(s.data()));
  s.resize(static_cast<size_t>(std::max<LRESULT>(len, 0)));
  return s;
}

// Fills the controls from the settings and flags. If the device is not listed, the first
// destination is selected.
void InitDialog(HWND h, PrintDialog& d) {
  for (const auto& name : d.destinations)
    SendDlgItemMessageA(h, cmb4, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
  auto it = std::find(d.destinations.begin(), d.destinations.end(), d.settings.device);
  SendDlgItemMessageA(h, cmb4, CB_SETCURSEL,
                      it == d.destinations.end() ? 0 : static_cast<WPARAM>(it - d.destinations.begin()), 0);
  DWORD f = d.pd->Flags;
  // The set-up layout has only the paper combo and two orientation buttons, so it returns before
  // touching the print-only controls.
  if (d.setup) {
    int sel = 0, i = 0;
    for (const Paper& p : kPapers) {
      SendDlgItemMessageA(h, cmb2, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(p.name));
      // When no paper code matches, sel stays 0, which is A4.
      if (p.code == d.settings.paper) sel = i;
      ++i;
    }
    SendDlgItemMessageA(h, cmb2, CB_SETCURSEL, static_cast<WPARAM>(sel), 0);
    CheckRadioButton(h, rad1, rad2, d.settings.orientation == DMORIENT_LANDSCAPE ? rad2 : rad1);
    return;
  }
  // PD_PAGENUMS takes precedence over PD_SELECTION when both are set.
  CheckRadioButton(h, rad1, rad3, (f & PD_PAGENUMS) ? rad3 : (f & PD_SELECTION) ? rad2 : rad1);
  if (f & PD_NOSELECTION) EnableWindow(GetDlgItem(h, rad2), FALSE);
  if (f & PD_NOPAGENUMS)
    for (int id : {rad3, edt1, edt2}) EnableWindow(GetDlgItem(h, id), FALSE);
  SetDlgItemInt(h, edt1, d.pd->nFromPage, FALSE);
  SetDlgItemInt(h, edt2, d.pd->nToPage, FALSE);
  // An nCopies of 0 shows the copy count from the device mode instead.
  SetDlgItemInt(h, edt3, d.pd->nCopies ? d.pd->nCopies : static_cast<UINT>(d.settings.copies), FALSE);
  // Collate starts checked if either the flag or the device mode asks for it.
  CheckDlgButton(h, chx2, ((f & PD_COLLATE) || d.settings.collate) ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(h, chx1, (f & PD_PRINTTOFILE) ? BST_CHECKED : BST_UNCHECKED);
  if (f & PD_DISABLEPRINTTOFILE) EnableWindow(GetDlgItem(h, chx1), FALSE);
}

// Reads the controls; FALSE (after telling the user) when a number is out of range.
bool ReadDialog(HWND h, PrintDialog& d) {
  // Copies the controls back into the dialog state. In the print layout it also validates copies
  // and pages, so a rejected entry leaves the dialog open.
  d.settings.device = ComboText(h, cmb4);
  if (d.setup) {
    LRESULT i = SendDlgItemMessageA(h, cmb2, CB_GETCURSEL, 0, 0);
    // The index is range-checked, so CB_ERR (-1) or a stray index keeps the current paper.
    if (i >= 0 && i < static_cast<LRESULT>(std::size(kPapers))) d.settings.paper = kPapers[i].code;
    d.settings.orientation = IsDlgButtonChecked(h, rad2) == BST_CHECKED ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
    return true;
  }
  const char* caption = "Print";
  BOOL ok = FALSE;
  UINT copies = GetDlgItemInt(h, edt3, &ok, FALSE);
  // The limit of 9999 keeps the count within the short in Settings.
  if (!ok || copies < 1 || copies > 9999) {
    MessageBoxA(h, "The number of copies must be between 1 and 9999.", caption, MB_OK | MB_ICONEXCLAMATION);
    SetFocus(GetDlgItem(h, edt3));
    return false;
  }
  d.settings.copies = static_cast<short>(copies);
  d.settings.collate = IsDlgButtonChecked(h, chx2) == BST_CHECKED;
  d.toFile = IsDlgButtonChecked(h, chx1) == BST_CHECKED;
  d.rangeFlags = IsDlgButtonChecked(h, rad3) == BST_CHECKED   ? PD_PAGENUMS
                 : IsDlgButtonChecked(h, rad2) == BST_CHECKED ? PD_SELECTION
                                                              : PD_ALLPAGES;
  if (d.rangeFlags == PD_PAGENUMS) {
    BOOL okFrom = FALSE, okTo = FALSE;
    UINT from = GetDlgItemInt(h, edt1, &okFrom, FALSE), to = GetDlgItemInt(h, edt2, &okTo, FALSE);
    // hi is never below lo. For example, nMinPage 1 with nMaxPage 0 allows only page 1.
    UINT lo = d.pd->nMinPage, hi = std::max(d.pd->nMaxPage, d.pd->nMinPage);
    // An empty "to" means a single page: "from" 3 with a blank "to" becomes 3 to 3.
    if (!okTo) to = from, okTo = okFrom;
    // With pages 1 to 10, "from" 4 and "to" 2 is rejected because to is less than from.
    if (!okFrom || from < lo || from > hi || to < lo || to > hi || to < from) {
      char text[160];
      std::snprintf(text, sizeof text, "This value is not within the page range.\nEnter a number between %u and %u.",
                    lo, hi);
      MessageBoxA(h, text, caption, MB_OK | MB_ICONEXCLAMATION);
      SetFocus(GetDlgItem(h, edt1));
      return false;
    }
    // Both values lie within lo..hi, which came from WORD fields, so the casts keep them intact.
    d.from = static_cast<WORD>(from), d.to = static_cast<WORD>(to);
  }
  return true;
}

// Handles the dialog for both layouts through the state passed at creation.
INT_PTR PrintDialogProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_INITDIALOG) {
    // lParam is the PrintDialog on PrintDlgA's stack. It outlives the dialog because the call is
    // modal.
    SetWindowLongPtrA(h, DWLP_USER, lParam);
    InitDialog(h, *reinterpret_cast<PrintDialog*>(lParam));
    return TRUE;
  }
  PrintDialog* d = StateOf(h);
  // Messages that arrive before the state is stored, and every message other than WM_COMMAND, get
  // default handling.
  if (!d || msg != WM_COMMAND) return FALSE;
  switch (LOWORD(wParam)) {
    case IDOK:
      // When ReadDialog rejects a value, the dialog stays open with focus on the bad field.
      if (ReadDialog(h, *d)) EndDialog(h, IDOK);
      return TRUE;
    case IDCANCEL: EndDialog(h, IDCANCEL); return TRUE;
    case pshHelp: detail::SendCommDlgHelp(d->pd->hwndOwner, h, d->pd); return TRUE;
    case edt1:
    case edt2:  // typing a page number selects "Pages"
      // The focus test limits the switch to edits the user is typing in, so values set by code
      // while focus is elsewhere leave the range choice alone.
      if (HIWORD(wParam) == EN_CHANGE && GetFocus() == GetDlgItem(h, LOWORD(wParam)))
        CheckRadioButton(h, rad1, rad3, rad3);
      return TRUE;
  }
  return FALSE;
}

// Builds the dialog template in dialog units. The set-up layout is 112 high and the print layout
// 136, and the button row sits near the bottom of each.
std::vector<std::uint8_t> BuildTemplate(const PrintDialog& d) {
  DWORD f = d.pd->Flags;
  const DWORD frame = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER | WS_VISIBLE;
  DialogTemplateWriter t(frame, 0, 0, 230, d.setup ? 112 : 136, d.setup ? "Print Setup" : "Print");
  t.AddItem(atom::kStatic, "&Name:", -1, 8, 10, 30, 9, SS_LEFT);
  t.AddItem(atom::kComboBox, "", cmb4, 40, 8, 180, 80, WS_TABSTOP | WS_GROUP | WS_VSCROLL | CBS_DROPDOWNLIST);
  int y;
  if (d.setup) {
    t.AddItem(atom::kButton, "Paper", -1, 8, 28, 104, 52, BS_GROUPBOX);
    t.AddItem(atom::kStatic, "Si&ze:", -1, 14, 44, 22, 9, SS_LEFT);
    t.AddItem(atom::kComboBox, "", cmb2, 38, 42, 68, 80, WS_TABSTOP | WS_GROUP | WS_VSCROLL | CBS_DROPDOWNLIST);
    t.AddItem(atom::kButton, "Orientation", -1, 118, 28, 102, 52, BS_GROUPBOX);
    t.AddItem(atom::kButton, "P&ortrait", rad1, 126, 42, 80, 10, WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON);
    t.AddItem(atom::kButton, "L&andscape", rad2, 126, 58, 80, 10, BS_AUTORADIOBUTTON);
    y = 90;
  } else {
    t.AddItem(atom::kButton, "Print range", -1, 8, 28, 120, 70, BS_GROUPBOX);
    t.AddItem(atom::kButton, "&All", rad1, 14, 40, 60, 10, WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON);
    t.AddItem(atom::kButton, "S&election", rad2, 14, 54, 60, 10, BS_AUTORADIOBUTTON);
    t.AddItem(atom::kButton, "&Pages", rad3, 14, 68, 40, 10, BS_AUTORADIOBUTTON);
    t.AddItem(atom::kStatic, "&from:", -1, 14, 84, 20, 9, SS_LEFT);
    t.AddItem(atom::kEdit, "", edt1, 36, 82, 28, 12, WS_TABSTOP | WS_GROUP | WS_BORDER | ES_NUMBER);
    t.AddItem(atom::kStatic, "&to:", -1, 70, 84, 14, 9, SS_LEFT);
    t.AddItem(atom::kEdit, "", edt2, 86, 82, 28, 12, WS_TABSTOP | WS_GROUP | WS_BORDER | ES_NUMBER);
    t.AddItem(atom::kStatic, "Number of &copies:", -1, 136, 32, 62, 9, SS_LEFT);
    t.AddItem(atom::kEdit, "", edt3, 196, 30, 24, 12, WS_TABSTOP | WS_GROUP | WS_BORDER | ES_NUMBER);
    t.AddItem(atom::kButton, "C&ollate", chx2, 136, 50, 84, 10, WS_TABSTOP | WS_GROUP | BS_AUTOCHECKBOX);
    // PD_HIDEPRINTTOFILE leaves the box out entirely, whereas PD_DISABLEPRINTTOFILE creates it and
    // InitDialog greys it.
    if (!(f & PD_HIDEPRINTTOFILE))
      t.AddItem(atom::kButton, "Print to fi&le", chx1, 136, 66, 84, 10, WS_TABSTOP | WS_GROUP | BS_AUTOCHECKBOX);
    y = 114;
  }
  // y is 90 in the set-up layout and 114 in the print layout, placing the row below the group
  // boxes.
  t.AddItem(atom::kButton, "OK", IDOK, 62, y, 50, 14, WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON);
  t.AddItem(atom::kButton, "Cancel", IDCANCEL, 116, y, 50, 14, WS_TABSTOP | WS_GROUP);
  if (f & PD_SHOWHELP) t.AddItem(atom::kButton, "&Help", pshHelp, 170, y, 50, 14, WS_TABSTOP | WS_GROUP);
  return t.Bytes();
}

}  // namespace

// ---- 4. PrintDlgA ----------------------------------------------------------------------------

std::vector<std::string> ListPrintDestinations() {
  // An installed source replaces `lpstat` entirely, and its list is used as given.
  std::vector<std::string> queues = QueueSource() ? QueueSource()() : SystemQueues();
  // The list is never empty, so front() is valid everywhere in PrintDlgA.
  if (queues.empty()) queues.push_back(kPdfFileDestination);
  return queues;
}

// An empty function makes QueueSource() test false, which brings back SystemQueues.
void SetPrintQueueSource(std::function<std::vector<std::string>()> source) { QueueSource() = std::move(source); }

// Validates the structure and lists the destinations. It then either fills the default blocks
// without a dialog, or restores the earlier choice, runs the dialog and writes the result back.
BOOL PrintDlgA(PRINTDLGA* pd) {
  // The error is cleared first, so a cancel reports 0.
  detail::SetCommDlgError(0);
  if (!pd) {
    detail::SetCommDlgError(CDERR_INITIALIZATION);
    return FALSE;
  }
  // Both the current structure size and the classic 66 are accepted.
  if (!detail::CommDlgSizeOk(pd->lStructSize, sizeof(PRINTDLGA), 66)) {
    detail::SetCommDlgError(CDERR_STRUCTSIZE);
    return FALSE;
  }
  PrintDialog d;
  d.pd = pd;
  d.setup = (pd->Flags & PD_PRINTSETUP) != 0;
  d.destinations = ListPrintDestinations();
  // hDC is cleared, so the caller sees 0 unless ReturnDc creates a DC.
  pd->hDC = 0;
  // PD_RETURNDEFAULT requires both handles to be 0. It fills them with the front destination as
  // the default.
  if (pd->Flags & PD_RETURNDEFAULT) {
    if (pd->hDevMode || pd->hDevNames) {
      detail::SetCommDlgError(PDERR_RETDEFFAILURE);
      return FALSE;
    }
    d.settings.device = d.destinations.front();
    WriteBlocks(pd, d.settings, true);
    ReturnDc(pd, d.settings, false);
    return TRUE;
  }
  // Earlier blocks restore the last choice. A device that is no longer listed falls back to the
  // default.
  ReadBlocks(*pd, &d.settings);
  if (std::find(d.destinations.begin(), d.destinations.end(), d.settings.device) == d.destinations.end())
    d.settings.device = d.destinations.front();
  std::vector<std::uint8_t> t = BuildTemplate(d);
  // d stays alive for the whole modal loop, which PrintDialogProc relies on.
  INT_PTR r = DialogBoxIndirectParamA(0, t.data(), pd->hwndOwner, PrintDialogProc, reinterpret_cast<LPARAM>(&d));
  if (r < 0) {
    detail::SetCommDlgError(CDERR_DIALOGFAILURE);
    return FALSE;
  }
  // On cancel, the blocks and flags are left untouched.
  if (r != IDOK) return FALSE;
  // wDefault is set only when the chosen device is the list's front, which is the default.
  WriteBlocks(pd, d.settings, d.settings.device == d.destinations.front());
  if (!d.setup) {
    // The old range, collate and file bits are cleared before the new ones are set. Because
    // PD_ALLPAGES is 0, clearing alone is enough for "All".
    pd->Flags &= ~(PD_SELECTION | PD_PAGENUMS | PD_COLLATE | PD_PRINTTOFILE);
    pd->Flags |= d.rangeFlags | (d.settings.collate ? PD_COLLATE : 0) | (d.toFile ? PD_PRINTTOFILE : 0);
    // The page numbers are written only for "Pages", so other choices keep the caller's values.
    if (d.rangeFlags == PD_PAGENUMS) pd->nFromPage = d.from, pd->nToPage = d.to;
    // Copies travel in the device mode; the structure says 1 unless the caller asked otherwise.
    pd->nCopies = (pd->Flags & PD_USEDEVMODECOPIES) ? 1 : static_cast<WORD>(d.settings.copies);
    ReturnDc(pd, d.settings, d.toFile);
  }
  return TRUE;
}

}  // namespace win
