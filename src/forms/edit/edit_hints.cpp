// The edit form's colour messages (handed to its fields), bold mandatory labels, and the
// status-line hints.
#include <cstdio>
#include <map>
#include <string>

#include "config/preferences.h"
#include "config/settings.h"
#include "config/ui_hooks.h"
#include "forms/dialogs/app_services.h"
#include "forms/edit/edit_dlg.h"
#include "forms/edit/edit_values.h"
#include "forms/templates/attribute_layout.h"
#include "win/win.h"

namespace varo {
// WM_CTLCOLOREDIT passes the control's device context in wParam and the edit control itself in
// lParam; the field collection chooses the text colour and returns the brush for that control.
win::INT_PTR TEditDlg::OnCtlColorEdit(win::HWND, win::UINT, win::WPARAM wParam, win::LPARAM lParam) {
  return fields_->EditColour(static_cast<win::HDC>(wParam), static_cast<win::HWND>(lParam));
}

// The dialog's own background is painted with the same brush the fields use, so labels, statics
// and the form agree.
win::INT_PTR TEditDlg::OnCtlColorDlg(win::HWND, win::UINT, win::WPARAM, win::LPARAM) {
  return static_cast<win::INT_PTR>(fields_->BackgroundBrush());
}

win::INT_PTR TEditDlg::OnCtlColorStatic(win::HWND, win::UINT, win::WPARAM wParam, win::LPARAM lParam) {
  using namespace win;
  HDC dc = static_cast<HDC>(wParam);
  win::HWND control = static_cast<win::HWND>(lParam);
  // Statics stand on the form's background (labels, check boxes, radio buttons, group boxes).
  const HBRUSH background = fields_->BackgroundBrush();
  // The message line draws in the error colour with a transparent background, so its text stands
  // directly on the form's brush.
  if (GetDlgCtrlID(control) == formid::kMessageLine) {
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, UserPreferences().errorMessagesColor);
    return static_cast<INT_PTR>(background);
  }
  // A nonzero answer from the shared colouring is taken as it is; zero falls through to the
  // colouring of the form's own fields.
  if (const INT_PTR shared = SharedColourStatic(dc, control, background)) return shared;
  return fields_->StaticColour(dc, control, background);
}

namespace {

// A bold font like `font` (the system's dialog font when it describes none), one per look, kept
// for the run.
win::HFONT BoldVariant(win::HFONT font) {
  win::LOGFONTA lf;
  // With no font, or when GetObjectA fills less than a whole LOGFONTA, a zeroed description is
  // used: 8 points at 96 dpi gives -(768 / 72) = -10 in integer arithmetic, a negative height
  // meaning character height.
  if (!font || win::GetObjectA(font, sizeof lf, &lf) != static_cast<int>(sizeof lf)) {
    lf = win::LOGFONTA{};
    lf.lfHeight = -(8 * 96 / 72);
    std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", "MS Sans Serif");
  }
  // A font already at weight 700 or heavier is its own bold variant. The zeroed fallback has
  // weight 0, so it always goes on to get a new font.
  if (lf.lfWeight >= 700) return font;
  lf.lfWeight = 700;
  // The key holds face, height and the three style flags, e.g. "Arial/-13/000". Weight is left out
  // because it is 700 by now; fonts differing only in fields outside the key share one entry.
  const std::string look = std::string(lf.lfFaceName) + "/" + std::to_string(lf.lfHeight) + "/" +
                           std::to_string(lf.lfItalic) + std::to_string(lf.lfUnderline) +
                           std::to_string(lf.lfStrikeOut);
  // The map is static, so each bold font is created once per key and kept for the whole run; an
  // entry left null by a failed creation is tried again on the next call.
  static std::map<std::string, win::HFONT> fonts;
  win::HFONT& bold = fonts[look];
  if (!bold) bold = win::CreateFontIndirectA(&lf);
  return bold;
}

}  // namespace

// "Labels, bold": the labels of the mandatory fields on the page shown take a bold font, and go
// back to their own font under any other choice. Runs when the form is activated, when a page is
// shown and when the form repaints (after the preferences changed).
void TEditDlg::ApplyMandatoryLabelFonts() {
  // Before the dialog exists there are no labels to change.
  if (!hwnd_) return;
  const bool bold = MandatoryColouringOf(UserPreferences()).bold;
  // The form's own font stands in for labels that have no font of their own.
  const win::HFONT formFont = static_cast<win::HFONT>(win::SendMessageA(hwnd_, win::WM_GETFONT, 0, 0));
  const int shownPage = pages_ ? pages_->Current() : -1;
  for (size_t i = 0; i < entity_->attributes.size(); ++i) {
    const Attribute& a = entity_->attributes[i];
    if (!a.mandatory || a.hidden) continue;
    // On a paged form only labels on the page shown are touched; without pages, shownPage is -1
    // and this check is skipped.
    if (pages_ && a.page != shownPage) continue;
    win::HWND label = AttributeControl(static_cast<int>(i), formid::kLabel);
    if (!label) continue;
    // labelFonts_ is filled by ApplyFonts and may be shorter than the attribute list or hold 0 for
    // attributes without font settings.
    const win::HFONT own = i < labelFonts_.size() && labelFonts_[i] ? labelFonts_[i] : formFont;
    const win::HFONT wanted = bold ? BoldVariant(own) : own;
    // Comparing first keeps repeated calls, such as those on repaint, from resending WM_SETFONT
    // and redrawing labels that already have the wanted font.
    if (static_cast<win::HFONT>(win::SendMessageA(label, win::WM_GETFONT, 0, 0)) != wanted)
      win::SendMessageA(label, win::WM_SETFONT, static_cast<win::WPARAM>(wanted), win::TRUE);
  }
}

// ---- Status-line hints -----------------------------------------------------------------------

namespace {

// The format takes at most two %s; b defaults to empty for formats with one. Results longer than
// 511 characters are cut by snprintf.
std::string Format(const char* format, const std::string& a, const std::string& b = {}) {
  char buf[512];
  std::snprintf(buf, sizeof buf, format, a.c_str(), b.c_str());
  return buf;
}

}  // namespace

// Fixed buttons are matched first, then per-attribute and per-relationship ID ranges. An ID
// matching nothing gives an empty hint.
std::string EditHintText(const Entity& e, int id) {
  const std::string& caption = e.title;
  const int n = static_cast<int>(e.attributes.size());
  const int nr = static_cast<int>(e.relationships.size());
  switch (id) {
    case formid::kCancel:
    case formid::kCancelAlt: return "Close the form without altering the database";
    case formid::kSave: return "Adds/modify record to/in database";
    case formid::kFind: return "Search for record based on fields which you have filled in";
    case formid::kDelete: return "Delete record from database";
    case formid::kReset: return "Reset fields to their default values";
    case formid::kPrint: return "Print out record details onto a sheet of paper";
    case formid::kRefresh: return "Update all calculated fields";
    case formid::kHelp: return "Bring up topic in help file for this window";
    case formid::kClosePage: return "Close this page and return to the main page";
    case formid::kFirst: return Format("Display first %s record", caption);
    case formid::kPrevious: return Format("Display previous %s record", caption);
    case formid::kNext: return Format("Display next %s record", caption);
    case formid::kLast: return Format("Display final %s record", caption);
    case formid::kImport: return "Import records from an external file to this screen.";
    default: break;
  }
  // The range is half-open: base up to, but not including, base + count.
  auto in = [](int v, int base, int count) { return v >= base && v < base + count; };
  // Value controls are numbered kValue + attribute index, so kValue + 2 shows the label and help
  // text of attribute 2.
  if (in(id, formid::kValue, n)) {
    const Attribute& a = e.attributes[static_cast<size_t>(id - formid::kValue)];
    return Format("%s: %s", a.label, a.helpText);
  }
  // Radio buttons are numbered kRadioBase + kRadioStep * attribute + item; with step S, kRadioBase
  // + 3 * S + 1 is item 1 of attribute 3. Every ID at or above kRadioBase returns here, so the
  // checks below only ever see lower IDs.
  if (id >= formid::kRadioBase) {
    const int i = (id - formid::kRadioBase) / formid::kRadioStep, k = (id - formid::kRadioBase) % formid::kRadioStep;
    if (i < n && e.attributes[static_cast<size_t>(i)].codeList) {
      const CodeList& list = *e.attributes[static_cast<size_t>(i)].codeList;
      if (k < static_cast<int>(list.items.size()))
        return Format("%s: %s", list.items[static_cast<size_t>(k)].text, list.items[static_cast<size_t>(k)].text28);
    }
    return {};
  }
  // Gives the relationship whose control ID lies in [base, base + relationship count), or null.
  auto rel = [&](int base) -> const Relationship* {
    return in(id, base, nr) ? &e.relationships[static_cast<size_t>(id - base)] : nullptr;
  };
  // A relationship without a foreign entity leaves an empty caption in the hint.
  auto listCaption = [](const Relationship* r) { return r->foreignEntity ? r->foreignEntity->title : std::string(); };
  if (auto* r = rel(formid::kListAdd)) return Format("Add a new %s record to list", listCaption(r));
  if (auto* r = rel(formid::kListEdit)) return Format("Modify the highlighted %s record in list", listCaption(r));
  if (auto* r = rel(formid::kListDelete))
    return Format("Delete highlighted %s record in list from database", listCaption(r));
  if (auto* r = rel(formid::kView)) return Format("View %s for this particular %s", r->caption, caption);
  if (auto* r = rel(formid::kLookup)) return Format("Pop up a list of %s from which you can choose", r->caption);
  if (auto* r = rel(formid::kToOne)) return Format("Display %s record (blank form if no related record)", r->caption);
  if (auto* r = rel(formid::kRelList))
    return Format("List of %s for this particular %s (use buttons to right of list box)", r->caption, caption);
  if (in(id, formid::kExpand, n)) return "Expand display of field into the multi-line format";
  if (in(id, formid::kBrowse, n)) return "Browse and select a filename from the local system";
  if (in(id, formid::kOpenUp, n)) return "Execute specified application loading the entered filename";
  if (id >= formid::kRunFirst && id <= formid::kRunLast) return "Run external processing/procedure/program";
  return {};
}

// With field help off, the method returns 0 at once: no hint is shown and auto-find does not run
// either.
win::INT_PTR TEditDlg::OnControlFocus(win::HWND, win::UINT, win::WPARAM wParam, win::LPARAM) {
  if (!GlobalSettings().fieldHelp) return 0;
  const int id = win::LOWORD(wParam);
  SetStatusText("%s", EditHintText(*entity_, id).c_str());
  const int n = static_cast<int>(entity_->attributes.size());
  // Auto-find runs only until autoFindDone_ is set, which OnInitDialog clears; it starts from a
  // value control or from the first button (item 0) of a radio group.
  if (UserPreferences().autoFind && !autoFindDone_) {
    if (id >= formid::kValue && id < formid::kValue + n)
      AutoFind(id - formid::kValue);
    else if (id >= formid::kRadioBase && (id - formid::kRadioBase) % formid::kRadioStep == 0 &&
             (id - formid::kRadioBase) / formid::kRadioStep < n)
      AutoFind((id - formid::kRadioBase) / formid::kRadioStep);
  }
  return 1;
}

// List r's hint is the one for its list control, kRelList + r.
void TEditDlg::OnListFocus(int r) {
  if (!GlobalSettings().fieldHelp) return;
  SetStatusText("%s", EditHintText(*entity_, formid::kRelList + r).c_str());
}

}  // namespace varo
