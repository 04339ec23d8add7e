// The colour chooser as an ordinary modal dialog of the layer. Swatches are SS_NOTIFY statics whose
// colour the dialog gives through WM_CTLCOLORSTATIC; the chosen swatch is drawn sunken.
#include "win/common_dialogs_color.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "win/control_defs.h"
#include "win/dialog.h"
#include "win/dialog_template.h"
#include "win/drawing.h"
#include "win/message_queue.h"
#include "win/window.h"

namespace win {
namespace {

// Dialog units: the compact part (swatches) and the width with the definition part open.
constexpr int kCompactWidth = 156, kFullWidth = 270, kHeight = 154;

// State of one run of the chooser, on ChooseColorA's stack; its address arrives as the
// WM_INITDIALOG lParam and is kept in DWLP_USER. custom is a working copy that reaches the
// caller's array only on OK.
struct ColorDialog {
  CHOOSECOLORA* cc = nullptr;
  COLORREF current = 0;
  COLORREF custom[16] = {};
  // Wraps within 0..15: a click on a custom swatch moves it to that swatch, and each Add moves it
  // one place on.
  int slot = 0;  // the custom swatch "Add" replaces
  bool full = false;
  // While set, the EN_CHANGE notifications caused by ShowCurrent's SetDlgItemInt calls are
  // ignored.
  bool updating = false;  // the dialog is writing the edits itself
  // One brush per distinct colour painted, owned by the map until ChooseColorA deletes them all
  // after the dialog returns.
  std::map<COLORREF, HBRUSH> brushes;
};

// Null until WM_INITDIALOG has stored the pointer, so the procedure checks it before any other
// message.
ColorDialog* StateOf(HWND h) { return reinterpret_cast<ColorDialog*>(GetWindowLongPtrA(h, DWLP_USER)); }

// The 32 swatch ids are one contiguous run, the 16 basic ones first and then the 16 custom ones.
bool IsSwatch(int id) { return id >= kColorBasicFirst && id < kColorCustomFirst + 16; }

COLORREF SwatchColor(const ColorDialog& d, int id) {
  // For example id 0x2E3 is at or above kColorCustomFirst, so it reads custom[3]; id 0x2D5 reads
  // kBasicColors[5].
  return id < kColorCustomFirst ? kBasicColors[id - kColorBasicFirst] : d.custom[id - kColorCustomFirst];
}

// Repeated WM_CTLCOLORSTATIC messages for the same colour reuse the cached brush instead of
// creating a new one each paint.
HBRUSH BrushFor(ColorDialog& d, COLORREF c) {
  auto it = d.brushes.find(c);
  if (it != d.brushes.end()) return it->second;
  return d.brushes[c] = CreateSolidBrush(c);
}

// Shown and hidden together: the three edits, the Add button and the three labels, whose ids are
// edit id + 0x40 as BuildTemplate gives them.
const int kFullPart[] = {kColorRedEdit,        kColorGreenEdit,        kColorBlueEdit,       kColorAddButton,
                         kColorRedEdit + 0x40, kColorGreenEdit + 0x40, kColorBlueEdit + 0x40};

// Shows the current colour: the sample, its text, the edits, and which swatch holds it.
void ShowCurrent(HWND h, ColorDialog& d, int chosenSwatch) {
  char text[64];
  std::snprintf(text, sizeof text, "Red %u, Green %u, Blue %u", GetRValue(d.current), GetGValue(d.current),
                GetBValue(d.current));
  SetDlgItemTextA(h, kColorText, text);
  // Without this guard each SetDlgItemInt would trigger ReadEdits, which would rebuild current
  // from edits only partly rewritten (red new, green and blue still old).
  d.updating = true;
  SetDlgItemInt(h, kColorRedEdit, GetRValue(d.current), FALSE);
  SetDlgItemInt(h, kColorGreenEdit, GetGValue(d.current), FALSE);
  SetDlgItemInt(h, kColorBlueEdit, GetBValue(d.current), FALSE);
  d.updating = false;
  // The chosen swatch: the one clicked, else the first that holds the colour.
  if (chosenSwatch == 0)
    for (int id = kColorBasicFirst; id < kColorCustomFirst + 16 && !chosenSwatch; ++id)
      if (SwatchColor(d, id) == d.current) chosenSwatch = id;
  // Sets SS_SUNKEN on the chosen swatch and clears it on every other one; when no swatch holds the
  // colour, none is sunken. The style is written only when it actually changes.
  for (int id = kColorBasicFirst; id < kColorCustomFirst + 16; ++id) {
    HWND s = GetDlgItem(h, id);
    LONG style = GetWindowLongA(s, GWL_STYLE);
    LONG want = id == chosenSwatch ? (style | static_cast<LONG>(SS_SUNKEN)) : (style & ~static_cast<LONG>(SS_SUNKEN));
    if (want != style) SetWindowLongA(s, GWL_STYLE, want);
  }
  // The sample is repainted so its WM_CTLCOLORSTATIC asks for the new current colour.
  InvalidateRect(GetDlgItem(h, kColorSample), nullptr, TRUE);
}

// Widens the window so its client area is kFullWidth dialog units: MapDialogRect gives the pixel
// width, and the frame-minus-client difference is added for borders. The height stays as it is.
void OpenFullPart(HWND h, ColorDialog& d) {
  d.full = true;
  for (int id : kFullPart)
    if (HWND c = GetDlgItem(h, id)) ShowWindow(c, SW_SHOW);
  // Once the part is open, the button that opens it is disabled.
  EnableWindow(GetDlgItem(h, kColorDefineButton), FALSE);
  RECT r{0, 0, kFullWidth, kHeight};
  MapDialogRect(h, &r);
  RECT frame, client;
  GetWindowRect(h, &frame);
  GetClientRect(h, &client);
  SetWindowPos(h, 0, 0, 0, r.right + frame.Width() - client.Width(), frame.Height(), SWP_NOMOVE | SWP_NOZORDER);
  SetFocus(GetDlgItem(h, kColorRedEdit));
}

// An empty or non-numeric edit reads as 0 and a value above 255 is clamped, for example "300"
// becomes 255; the edit keeps the typed text while the caption shows the clamped value. Swatch
// highlighting is not updated here.
void ReadEdits(HWND h, ColorDialog& d) {
  int v[3];
  const int ids[3] = {kColorRedEdit, kColorGreenEdit, kColorBlueEdit};
  for (int i = 0; i < 3; ++i) {
    BOOL ok = FALSE;
    UINT n = GetDlgItemInt(h, ids[i], &ok, FALSE);
    v[i] = ok ? static_cast<int>(std::min<UINT>(n, 255)) : 0;
  }
  d.current = RGB(static_cast<BYTE>(v[0]), static_cast<BYTE>(v[1]), static_cast<BYTE>(v[2]));
  char text[64];
  std::snprintf(text, sizeof text, "Red %d, Green %d, Blue %d", v[0], v[1], v[2]);
  SetDlgItemTextA(h, kColorText, text);
  InvalidateRect(GetDlgItem(h, kColorSample), nullptr, TRUE);
}

// WM_INITDIALOG must store the state pointer first, because every later message finds the state
// through it.
INT_PTR ColorDialogProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_INITDIALOG) {
    SetWindowLongPtrA(h, DWLP_USER, lParam);
    ColorDialog& d = *reinterpret_cast<ColorDialog*>(lParam);
    for (int id : kFullPart)
      if (HWND c = GetDlgItem(h, id)) ShowWindow(c, d.full ? SW_SHOW : SW_HIDE);
    // Define is disabled when the part starts open or when the caller forbids opening it.
    if (d.full || (d.cc->Flags & CC_PREVENTFULLOPEN)) EnableWindow(GetDlgItem(h, kColorDefineButton), FALSE);
    // Three digits at most, so an edit holds no more than 999 before ReadEdits clamps it.
    for (int id : {kColorRedEdit, kColorGreenEdit, kColorBlueEdit}) SendDlgItemMessageA(h, id, EM_LIMITTEXT, 3, 0);
    ShowCurrent(h, d, 0);
    return TRUE;
  }
  ColorDialog* d = StateOf(h);
  if (!d) return FALSE;
  switch (msg) {
    // Only swatches and the sample are coloured: the returned brush fills the background and
    // SetBkColor matches the text background to it. Other statics return FALSE and keep the
    // default look.
    case WM_CTLCOLORSTATIC: {
      int id = GetDlgCtrlID(static_cast<HWND>(lParam));
      if (!IsSwatch(id) && id != kColorSample) return FALSE;
      COLORREF c = id == kColorSample ? d->current : SwatchColor(*d, id);
      SetBkColor(static_cast<HDC>(wParam), c);
      return static_cast<INT_PTR>(BrushFor(*d, c));
    }
    case WM_COMMAND: {
      int id = LOWORD(wParam), code = HIWORD(wParam);
      // A click on a basic swatch leaves slot alone; a click on a custom swatch makes it the one
      // the next Add replaces.
      if (IsSwatch(id) && code == STN_CLICKED) {
        d->current = SwatchColor(*d, id);
        if (id >= kColorCustomFirst) d->slot = id - kColorCustomFirst;
        ShowCurrent(h, *d, id);
        return TRUE;
      }
      switch (id) {
        case IDOK: EndDialog(h, IDOK); return TRUE;
        case IDCANCEL: EndDialog(h, IDCANCEL); return TRUE;
        case pshHelp: detail::SendCommDlgHelp(d->cc->hwndOwner, h, d->cc); return TRUE;
        case kColorDefineButton: OpenFullPart(h, *d); return TRUE;
        // Stores the colour, sinks that swatch, then advances the slot, so after slot 15 the next
        // Add goes to slot 0.
        case kColorAddButton:
          d->custom[d->slot] = d->current;
          ShowCurrent(h, *d, kColorCustomFirst + d->slot);
          d->slot = (d->slot + 1) % 16;
          return TRUE;
        case kColorRedEdit:
        case kColorGreenEdit:
        case kColorBlueEdit:
          if (code == EN_CHANGE && !d->updating) ReadEdits(h, *d);
          return TRUE;
      }
      return FALSE;
    }
  }
  return FALSE;
}

// Swatches form an 8-column grid, 18 units apart across and 14 down; for example basic swatch 9
// sits at x = 6 + 18·1 = 24, y = 14 + 14·1 = 28. The template width follows d.full.
std::vector<std::uint8_t> BuildTemplate(const ColorDialog& d) {
  DialogTemplateWriter t(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER | WS_VISIBLE, 0, 0,
                         d.full ? kFullWidth : kCompactWidth, kHeight, "Color");
  t.AddItem(atom::kStatic, "&Basic colors:", -1, 6, 4, 140, 9, SS_LEFT);
  for (int i = 0; i < 16; ++i)
    t.AddItem(atom::kStatic, "", kColorBasicFirst + i, 6 + 18 * (i % 8), 14 + 14 * (i / 8), 14, 11,
              SS_NOTIFY | SS_LEFT);
  t.AddItem(atom::kStatic, "&Custom colors:", -1, 6, 46, 140, 9, SS_LEFT);
  for (int i = 0; i < 16; ++i)
    t.AddItem(atom::kStatic, "", kColorCustomFirst + i, 6 + 18 * (i % 8), 56 + 14 * (i / 8), 14, 11,
              SS_NOTIFY | SS_LEFT);
  t.AddItem(atom::kButton, "&Define Custom Colors >>", kColorDefineButton, 6, 88, 144, 14, WS_TABSTOP | WS_GROUP);
  t.AddItem(atom::kStatic, "", kColorSample, 6, 108, 40, 20, SS_LEFT | SS_SUNKEN);
  t.AddItem(atom::kStatic, "", kColorText, 50, 114, 100, 9, SS_LEFT | SS_NOPREFIX);
  t.AddItem(atom::kButton, "OK", IDOK, 6, 134, 44, 14, WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON);
  t.AddItem(atom::kButton, "Cancel", IDCANCEL, 54, 134, 44, 14, WS_TABSTOP | WS_GROUP);
  // The Help button exists only with CC_SHOWHELP, so the pshHelp case in the procedure is reached
  // only then.
  if (d.cc->Flags & CC_SHOWHELP) t.AddItem(atom::kButton, "&Help", pshHelp, 102, 134, 44, 14, WS_TABSTOP | WS_GROUP);
  // The definition part (hidden until opened). Labels use the edit id + 0x40.
  const char* labels[3] = {"&Red:", "&Green:", "Bl&ue:"};
  const int edits[3] = {kColorRedEdit, kColorGreenEdit, kColorBlueEdit};
  for (int i = 0; i < 3; ++i) {
    // Label ids are edit id + 0x40 so that kFullPart can show and hide them with their edits.
    t.AddItem(atom::kStatic, labels[i], edits[i] + 0x40, 160, 16 + 18 * i, 30, 9, SS_LEFT);
    t.AddItem(atom::kEdit, "", edits[i], 192, 14 + 18 * i, 30, 12, WS_TABSTOP | WS_GROUP | WS_BORDER | ES_NUMBER);
  }
  t.AddItem(atom::kButton, "&Add to Custom Colors", kColorAddButton, 160, 72, 104, 14, WS_TABSTOP | WS_GROUP);
  return t.Bytes();
}

}  // namespace

// The error is reset first so that a plain cancel leaves it 0. Checks run in order: null
// structure, size (ours or the classic 36), then lpCustColors.
BOOL ChooseColorA(CHOOSECOLORA* cc) {
  detail::SetCommDlgError(0);
  if (!cc) {
    detail::SetCommDlgError(CDERR_INITIALIZATION);
    return FALSE;
  }
  if (!detail::CommDlgSizeOk(cc->lStructSize, sizeof(CHOOSECOLORA), 36)) {
    detail::SetCommDlgError(CDERR_STRUCTSIZE);
    return FALSE;
  }
  if (!cc->lpCustColors) {
    detail::SetCommDlgError(CDERR_INITIALIZATION);
    return FALSE;
  }
  ColorDialog d;
  d.cc = cc;
  // Only the low 24 bits of rgbResult are used; without CC_RGBINIT the chooser starts at black.
  d.current = (cc->Flags & CC_RGBINIT) ? (cc->rgbResult & 0xFFFFFF) : RGB(0, 0, 0);
  for (int i = 0; i < 16; ++i) d.custom[i] = cc->lpCustColors[i] & 0xFFFFFF;
  // CC_PREVENTFULLOPEN wins over CC_FULLOPEN.
  d.full = (cc->Flags & CC_FULLOPEN) && !(cc->Flags & CC_PREVENTFULLOPEN);
  std::vector<std::uint8_t> t = BuildTemplate(d);
  // Passing the address of the stack state is sound only because the modal call returns after the
  // dialog has ended.
  INT_PTR r = DialogBoxIndirectParamA(0, t.data(), cc->hwndOwner, ColorDialogProc, reinterpret_cast<LPARAM>(&d));
  // Brushes are deleted whatever the result, including failure.
  for (auto& [color, brush] : d.brushes) DeleteObject(brush);
  if (r < 0) {
    detail::SetCommDlgError(CDERR_DIALOGFAILURE);
    return FALSE;
  }
  // Cancel returns FALSE with error 0 and leaves rgbResult and the caller's custom colours
  // untouched.
  if (r != IDOK) return FALSE;
  cc->rgbResult = d.current;
  for (int i = 0; i < 16; ++i) cc->lpCustColors[i] = d.custom[i];
  return TRUE;
}

}  // namespace win
