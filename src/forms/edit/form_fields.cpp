// The edit form's fields: values between the controls and the record, presets, unsaved edits and
// the colours of the field controls.
#include "forms/edit/form_fields.h"

#include <cstdlib>
#include <map>
#include <string>

#include "config/preferences.h"
#include "forms/dialogs/app_services.h"
#include "forms/dialogs/base_dlg.h"
#include "forms/edit/edit_values.h"
#include "forms/templates/attribute_layout.h"
#include "records/record.h"
#include "sys/text_compare.h"
#include "values/number_picture.h"
#include "values/picture.h"
#include "values/storage_text.h"
#include "win/win.h"

namespace varo {

using namespace edit;

// An index outside the attribute list yields 0 before the form is asked, so a caller may pass a
// computed index without checking it first.
win::HWND AttributeControlOf(const FormControlAccess& form, const Entity& entity, int i, int idBase) {
  if (i < 0 || i >= static_cast<int>(entity.attributes.size())) return 0;
  return form.Control(entity.attributes[static_cast<size_t>(i)].page, idBase + i);
}

win::HWND RelationshipControlOf(const FormControlAccess& form, const Entity& entity, int r, int idBase) {
  if (r < 0 || r >= static_cast<int>(entity.relationships.size())) return 0;
  // The relationship's placement packs two numbers: its tens give the page here, and Prepare reads
  // its units as the button type, so a placement of 21 means page 2, type 1.
  return form.Control(entity.relationships[static_cast<size_t>(r)].placement / 10, idBase + r);
}

// Only references are kept, so the entity, the record and the form access must outlive this
// object.
FormFields::FormFields(const Entity& entity, TDBRecord& record, const FormControlAccess& form)
    : entity_(entity), record_(record), form_(form) {}

namespace {

// One solid brush per colour, kept for the run (the named colours are few).
win::HBRUSH BrushFor(win::COLORREF colour) {
  // Each colour creates one brush at most, and that brush stays in the map for the whole run; the
  // map is shared by every FormFields.
  static std::map<win::COLORREF, win::HBRUSH> brushes;
  auto it = brushes.find(colour);
  if (it != brushes.end()) return it->second;
  return brushes[colour] = win::CreateSolidBrush(colour);
}

bool Colour(const std::string& text, win::COLORREF* out) { return FindNamedColour(text, out); }

// The "@C" colour of a picture: the text after "@C" up to the first blank.
std::string PictureColour(const std::string& picture) {
  // Only a picture of at least three characters that begins with "@C" or "@c" carries a colour;
  // any other picture yields an empty name.
  if (picture.size() < 3 || picture[0] != '@' || (picture[1] != 'C' && picture[1] != 'c')) return {};
  const size_t end = picture.find(' ', 2);
  // Example: "@CRed 9.2" gives "Red", and "@CBlue", which has no blank, gives "Blue", because npos
  // takes the rest of the string.
  return picture.substr(2, end == std::string::npos ? std::string::npos : end - 2);
}

// Value controls: the attribute's text and background colours, else the "@C" colour.
win::INT_PTR ColourValue(const Attribute& a, win::HDC dc, win::INT_PTR fallback) {
  win::COLORREF c;
  // The text colour is set on its own, so a control can get coloured text on the default
  // background.
  if (Colour(a.ctrlTextColour, &c)) win::SetTextColor(dc, c);
  // The attribute's own background colour is tried first, and the picture's "@C" colour is only
  // the fallback. A brush of the chosen colour is returned so that the control's fill matches
  // SetBkColor.
  if (Colour(a.ctrlBackColour, &c) || Colour(PictureColour(a.flags), &c)) {
    win::SetBkColor(dc, c);
    return static_cast<win::INT_PTR>(BrushFor(c));
  }
  // When no background colour is found, the caller's brush is used: the system window brush for
  // edit controls, or the form background for static ones.
  return fallback;
}

// The value control of a mandatory attribute, with "Labels and fields" chosen, is written in the
// special-fields colour (the attribute's own text colour still wins).
bool ColourMandatoryField(const Attribute& a, win::HDC dc) {
  // For an optional attribute, or when the preference does not colour fields, this returns false
  // without touching the DC, so callers can tell whether the mandatory colour was applied.
  if (!a.mandatory || !MandatoryColouringOf(UserPreferences()).fields) return false;
  win::SetTextColor(dc, UserPreferences().specialFieldsColor);
  return true;
}

}  // namespace

// ---- Prepare ------------------------------------------------------------------------------------

void FormFields::Prepare(const Relationship* fixedBy) {
  using namespace win;
  for (size_t idx = 0; idx < entity_.attributes.size(); ++idx) {
    const Attribute& a = entity_.attributes[idx];
    const int i = static_cast<int>(idx);
    // Hidden attributes get no preparation, and an attribute whose control is absent from the form
    // is skipped.
    if (a.hidden) continue;
    win::HWND c = AttributeControl(i, formid::kValue);
    if (!c) continue;
    const AttributeKind kind = KindOf(a);
    if (kind == AttributeKind::ComboBox) {
      if (!IsDropList(c)) {
        // An editable combo box takes free text, so only its length is limited; a drop-list gets
        // no limit.
        SendMessageA(c, CB_LIMITTEXT, static_cast<WPARAM>(a.displayLength), 0);
      } else if (!a.notNull) {
        // A nullable drop-list gets a blank first entry, which shifts every code by one place;
        // Show and ComboValue add and subtract that offset of 1.
        SendMessageA(c, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(BlankEntryText(a.displayLength)));
      }
      // Entries are added in code-list order, so an entry's index, less any blank entry, is the
      // code's index in the list.
      if (a.codeList)
        for (const CodeItem& item : a.codeList->items)
          SendMessageA(c, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.text.c_str()));
      continue;
    }
    // Date pickers and the other kinds get no text limit, and a display length of 0 or less leaves
    // the control's own limit in place.
    if (kind != AttributeKind::Edit || IsDatePicker(c)) continue;
    if (a.displayLength > 0) SendMessageA(c, EM_LIMITTEXT, static_cast<WPARAM>(a.displayLength), 0);
    // A foreign key tied to the opener's record is fixed by the opener.
    if (fixedBy && a.foreignRelationship == fixedBy) {
      EnableWindow(c, FALSE);
      const int r = entity_.RelationshipIndex(a.foreignRelationship);
      // A unit of 0 or 3 disables the lookup button, and a unit of 1 disables the to-one button;
      // any other unit leaves both buttons enabled.
      const int type = a.foreignRelationship->placement % 10;
      if (type == 0 || type == 3)
        if (win::HWND b = RelationshipControlOf(form_, entity_, r, formid::kLookup)) EnableWindow(b, FALSE);
      if (type == 1)
        if (win::HWND b = RelationshipControlOf(form_, entity_, r, formid::kToOne)) EnableWindow(b, FALSE);
    }
  }
}

// ---- Show and read ------------------------------------------------------------------------------

void FormFields::Show(int page) {
  using namespace win;
  // The flag covers the whole fill, so change notices raised by the controls are not taken for
  // edits. The loop only uses continue, so the flag is always reset at the end.
  showing_ = true;
  for (size_t idx = 0; idx < entity_.attributes.size(); ++idx) {
    const Attribute& a = entity_.attributes[idx];
    const int i = static_cast<int>(idx);
    if (a.hidden) continue;
    // On an unpaged form only the asked page's controls exist; a paged form fills every attribute
    // in one pass.
    if (!form_.Paged() && a.page != page) continue;
    win::HWND c = AttributeControl(i, formid::kValue);
    const std::string value = record_.Value(i);
    const AttributeKind kind = KindOf(a);
    if (kind == AttributeKind::CheckBox) {
      if (!c) continue;
      UINT state = BST_CHECKED;
      // Example: "" on a nullable field shows indeterminate; "" on a not-null field, or "0.00",
      // shows unchecked; "1" or "-1" shows checked. Any text that atof reads as 0 also shows
      // unchecked.
      if (value.empty() && !a.notNull)
        state = BST_INDETERMINATE;
      else if (value.empty() || std::atof(value.c_str()) == 0)
        state = BST_UNCHECKED;
      SendMessageA(c, BM_SETCHECK, state, 0);
      continue;
    }
    if (kind == AttributeKind::RadioGroup) {
      // Radio buttons are found by the id kRadioBase + kRadioStep*i + k rather than through the
      // value control, so the group is handled before the null-control check below.
      const int count = a.codeList ? static_cast<int>(a.codeList->items.size()) : 0;
      const int chosen = RadioIndexOf(a, value);
      for (int k = 0; k < count; ++k) {
        const int id = formid::kRadioBase + formid::kRadioStep * i + k;
        if (win::HWND b = form_.Control(a.page, id))
          SendMessageA(b, BM_SETCHECK, k == chosen ? BST_CHECKED : BST_UNCHECKED, 0);
      }
      continue;
    }
    if (!c) continue;
    if (kind == AttributeKind::ComboBox) {
      const int o = a.notNull ? 0 : 1;
      if (!IsDropList(c)) {
        SetWindowTextA(c, value.c_str());
      } else if (!IsCharacterType(a)) {
        // A numeric drop-list stores the entry's index. On a nullable list, a stored "2" selects
        // entry 3, and an empty value selects the blank entry 0.
        const int entry = (value.empty() && !a.notNull) ? 0 : std::atoi(value.c_str()) + o;
        SendMessageA(c, CB_SETCURSEL, static_cast<WPARAM>(entry), 0);
      } else {
        int entry = 0;
        // Trailing blanks in the stored code are removed, and the comparison ignores case, so "ab
        // " matches the code "AB".
        std::string trimmed = value;
        while (!trimmed.empty() && trimmed.back() == ' ') trimmed.pop_back();
        if (a.codeList)
          for (size_t k = 0; k < a.codeList->items.size(); ++k)
            if (sys::EqualsNoCase(a.codeList->items[k].code, trimmed)) {
              // A code found at index k selects k plus the blank-entry offset. An unknown code
              // leaves entry 0, which is the blank entry, or the first code on a not-null list.
              entry = o + static_cast<int>(k);
              break;
            }
        SendMessageA(c, CB_SETCURSEL, static_cast<WPARAM>(entry), 0);
      }
      continue;
    }
    const bool dateLike = a.typeCode == 9 || a.typeCode == 10 || a.typeCode == 11;
    if (dateLike && IsDatePicker(c)) {
      // The picker shows the value as the attribute's picture writes it.
      const std::string format = a.typeCode == 9 ? PickerFormat(EffectivePicture(a.flags, PictureKind::Date))
                                                 : TimePickerFormat(EffectivePicture(a.flags, KindOfType(a.typeCode)));
      SendMessageA(c, DTM_SETFORMATA, 0, reinterpret_cast<LPARAM>(format.c_str()));
      SYSTEMTIME st;
      // In a date attribute, "1901-01-01" counts as no date, just as an empty value does, and
      // clears the picker with GDT_NONE; a value that fails to convert clears it as well.
      const bool noDate = value.empty() || (a.typeCode == 9 && value == "1901-01-01");
      if (!noDate && StorageToSystemTime(value, a.typeCode, st))
        SendMessageA(c, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&st));
      else
        SendMessageA(c, DTM_SETSYSTEMTIME, GDT_NONE, 0);
      continue;
    }
    std::string text = value;
    // Calculated and shadow values are never read back as edits, so they can be shown in display
    // form: dates, times and timestamps through the attribute's picture.
    if (dateLike && (a.calculated || a.shadow)) {
      if (value.empty() || (a.typeCode == 9 && value == "1901-01-01"))
        text.clear();
      else if (a.typeCode == 9)
        text = SqlDateToDisplay(value, EffectivePicture(a.flags, PictureKind::Date));
      else if (a.typeCode == 10)
        text = SqlTimeToDisplay(value, EffectivePicture(a.flags, PictureKind::Time));
      else
        text = SqlTimestampToDisplay(value, EffectivePicture(a.flags, PictureKind::Timestamp));
    } else if (!dateLike && !IsCharacterType(a) && (a.calculated || a.shadow) && !a.flags.empty() && !value.empty() &&
               value != "?") {
      // Numbers are formatted with the attribute's picture; a value of "?", an empty value or an
      // empty picture leaves the stored text unchanged.
      text = FormatNumber(std::atof(value.c_str()), a.flags);
    }
    SetWindowTextA(c, text.c_str());
  }
  showing_ = false;
}

bool FormFields::ReadValue(int i, std::string& out) const {
  using namespace win;
  const Attribute& a = entity_.attributes[static_cast<size_t>(i)];
  // Hidden and shadow attributes never produce a value, so Read leaves the record's value for them
  // untouched.
  if (a.hidden || a.shadow) return false;
  win::HWND c = AttributeControl(i, formid::kValue);
  const AttributeKind kind = KindOf(a);
  if (kind == AttributeKind::CheckBox) {
    if (!c) return false;
    const LRESULT s = SendMessageA(c, BM_GETCHECK, 0, 0);
    // This is the reverse of Show: indeterminate on a nullable box reads as empty, checked reads
    // as "1", and everything else, including indeterminate on a not-null box, reads as "0".
    out = s == BST_INDETERMINATE && !a.notNull ? "" : s == BST_CHECKED ? "1" : "0";
    return true;
  }
  if (kind == AttributeKind::RadioGroup) {
    const int count = a.codeList ? static_cast<int>(a.codeList->items.size()) : 0;
    for (int k = 0; k < count; ++k) {
      win::HWND b = form_.Control(a.page, formid::kRadioBase + formid::kRadioStep * i + k);
      if (b && SendMessageA(b, BM_GETCHECK, 0, 0) == BST_CHECKED) {
        // The first checked button wins. A character attribute stores that button's code; any
        // other attribute stores the button's index as text, e.g. "2" for the third button.
        out = IsCharacterType(a) ? a.codeList->items[static_cast<size_t>(k)].code : std::to_string(k);
        return true;
      }
    }
    return false;
  }
  if (!c) return false;
  if (kind == AttributeKind::ComboBox) {
    out = ComboValue(a, c);
    return true;
  }
  if (kind == AttributeKind::DisplayOnly) {
    // Calculated values are recomputed by the record; a calculated date shown as text is read
    // back by its picture.
    if (a.typeCode != 9 && a.typeCode != 10 && a.typeCode != 11) return false;
    DateTime dt;
    const std::string text = GetWindowTextString(c);
    const PictureKind pk = KindOfType(a.typeCode);
    if (text.empty()) {
      out.clear();
      return true;
    }
    // Text that does not parse by the picture produces no value, so the record keeps its previous
    // one.
    if (!ParseDateTime(text, EffectivePicture(a.flags, pk), dt, pk)) return false;
    // The parsed value is written in storage form; a timestamp joins its date and time with one
    // blank.
    out = a.typeCode == 9 ? DateText(dt) : a.typeCode == 10 ? TimeText(dt) : DateText(dt) + " " + TimeText(dt);
    return true;
  }
  if (IsDatePicker(c)) {
    SYSTEMTIME st;
    const LRESULT r = SendMessageA(c, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&st));
    // A picker whose value is not GDT_VALID, such as one with its box unchecked, reads as empty.
    out = r == GDT_VALID ? SystemTimeToStorage(st, a.typeCode) : std::string();
    return true;
  }
  std::string text = GetWindowTextString(c);
  // Text longer than 8191 characters is cut to that length.
  if (text.size() > 8191) text.resize(8191);
  // Numeric text goes through NormaliseNumber; character, date, time and timestamp text is stored
  // as typed.
  if (!IsCharacterType(a) && a.typeCode != 9 && a.typeCode != 10 && a.typeCode != 11) text = NormaliseNumber(text);
  out = std::move(text);
  return true;
}

void FormFields::Read(int page) {
  for (size_t idx = 0; idx < entity_.attributes.size(); ++idx) {
    const Attribute& a = entity_.attributes[idx];
    if (!form_.Paged() && a.page != page) continue;
    std::string value;
    // Only values that ReadValue returns are set as the record's new values; every skipped field
    // keeps what the record held.
    if (ReadValue(static_cast<int>(idx), value)) record_.SetNewValue(static_cast<int>(idx), value);
  }
}

// ---- Unsaved edits ------------------------------------------------------------------------------

std::vector<std::string> FormFields::Values() const {
  // What a read of the form would write, for the fields the user edits (calculated ones are
  // recomputed, so they never count as edits); a field that is not read holds a mark of its own.
  std::vector<std::string> values(entity_.attributes.size(), std::string(1, '\x01'));
  // Without a window every entry holds the mark; Changed reports false in that case anyway.
  if (!form_.HasWindow()) return values;
  for (size_t i = 0; i < values.size(); ++i) {
    // Calculated fields keep the mark, so a recomputed value never makes two snapshots differ.
    if (entity_.attributes[i].calculated) continue;
    std::string v;
    if (ReadValue(static_cast<int>(i), v)) values[i] = std::move(v);
  }
  return values;
}

// Changed and SearchProbe both compare against this snapshot, so it belongs right after the fields
// are shown.
void FormFields::NoteShown() { shown_ = Values(); }

// Each call reads every control again and compares the two snapshots entry by entry.
bool FormFields::Changed() const { return form_.HasWindow() && Values() != shown_; }

std::string FormFields::ComboValue(const Attribute& a, win::HWND combo) const {
  using namespace win;
  // An editable combo box returns its text as typed.
  if (!IsDropList(combo)) return GetWindowTextString(combo);
  int s = static_cast<int>(SendMessageA(combo, CB_GETCURSEL, 0, 0));
  // A negative selection, meaning nothing is selected, counts as entry 0: empty on a nullable
  // list, or the first code on a not-null one.
  if (s < 0) s = 0;
  const int o = a.notNull ? 0 : 1;
  if (!a.notNull && s == 0) return {};
  // A numeric list stores the index without the blank entry, so entry 3 on a nullable list gives
  // "2", the inverse of Show.
  if (!IsCharacterType(a)) return std::to_string(s - o);
  const int k = s - o;
  // An index beyond the code list gives an empty value instead of reading out of range.
  if (a.codeList && k >= 0 && k < static_cast<int>(a.codeList->items.size()))
    return a.codeList->items[static_cast<size_t>(k)].code;
  return {};
}

// ---- Presets ------------------------------------------------------------------------------------

void FormFields::ApplyPresets() {
  // A record read from the database keeps what it holds; a new one starts from the defaults.
  const bool loaded = RecordLoaded();
  // The marks are rebuilt on each call, so only fields defaulted by this call are marked.
  defaulted_.assign(entity_.attributes.size(), false);
  for (size_t idx = 0; idx < entity_.attributes.size(); ++idx) {
    const Attribute& a = entity_.attributes[idx];
    const int i = static_cast<int>(idx);
    if (a.shadow || a.calculated) continue;
    const AttributeKind kind = KindOf(a);
    // A combo box counts as a drop-list when its picture flags do not make it editable; edit
    // fields and editable combo boxes are left empty.
    const bool dropList = kind == AttributeKind::ComboBox && !ParsePictureFlags(a.flags).editable;
    if (kind != AttributeKind::CheckBox && kind != AttributeKind::RadioGroup && !dropList) continue;
    // A field that already holds a value keeps it, so presets never overwrite a value that was
    // read or typed.
    if (!record_.Value(i).empty()) continue;
    // A check box, radio group or drop-list always shows a choice, and what it shows is what is
    // stored: an empty one takes the model's default now (the store would not see it empty).
    if (a.defaultExpr && !loaded) {
      // The default expression is evaluated with the attribute's type, length and scale, and its
      // result is taken from the scratch result. An empty result falls through to the not-null
      // rule.
      if (record_.Evaluate(*a.defaultExpr, a.typeCode, a.typeLength, a.typeScale)) {
        const std::string value = ScratchResult();
        if (!value.empty()) {
          record_.SetNewValue(i, value);
          defaulted_[idx] = true;
          continue;
        }
      }
    }
    // A nullable field with no default stays empty. A not-null one gets the first code when
    // character codes exist, and "0" otherwise, e.g. an unchecked box or the first entry of a
    // numeric list.
    if (!a.notNull) continue;
    if ((dropList || kind == AttributeKind::RadioGroup) && IsCharacterType(a) && a.codeList &&
        !a.codeList->items.empty())
      record_.SetNewValue(i, a.codeList->items.front().code);
    else
      record_.SetNewValue(i, "0");
  }
}

bool FormFields::RecordLoaded() const {
  // One slot flagged kHasValue is enough to count as loaded; a record with no such slot is treated
  // as new.
  for (size_t idx = 0; idx < record_.FieldCount(); ++idx)
    if (record_.Slot(static_cast<int>(idx)).flags & FieldValue::kHasValue) return true;
  return false;
}

std::unique_ptr<TDBRecord> FormFields::SearchProbe() const {
  auto probe = std::make_unique<TDBRecord>(record_);
  // A loaded record, or one that was never given presets, is searched as it stands. The probe is a
  // copy, so clearing its fields never touches the form's record.
  if (RecordLoaded() || defaulted_.empty()) return probe;
  const std::vector<std::string> now = Values();
  // The loop stops at the shortest of the three vectors, so a missing or shorter snapshot ends it
  // early.
  for (size_t i = 0; i < defaulted_.size() && i < now.size() && i < shown_.size(); ++i)
    if (defaulted_[i] && now[i] == shown_[i]) probe->SetNewValue(static_cast<int>(i), "");
  return probe;
}

// ---- Colours ------------------------------------------------------------------------------------

win::INT_PTR FormFields::EditColour(win::HDC dc, win::HWND control) const {
  using namespace win;
  // A read-only control gets the read-only background and the special-fields brush before any
  // attribute colour is considered.
  if (GetWindowLongA(control, GWL_STYLE) & ES_READONLY) {
    SetBkColor(dc, kReadOnlyBackColour);
    return static_cast<INT_PTR>(SpecialFieldsBrush());
  }
  const int id = GetDlgCtrlID(control);
  // Value controls have the ids kValue + i, so the id gives the attribute index; any other id
  // returns 0, which leaves the system colours.
  const int i = id - formid::kValue;
  if (i < 0 || i >= static_cast<int>(entity_.attributes.size())) return 0;
  const Attribute& a = entity_.attributes[static_cast<size_t>(i)];
  // This runs before ColourValue, so the attribute's own text colour, set there, overrides the
  // mandatory colour.
  const bool mandatory = ColourMandatoryField(a, dc);
  // A drop-list keeps the system's colours unless it is a mandatory field to be coloured.
  if (KindOf(a) == AttributeKind::ComboBox && edit::IsDropList(control) && !mandatory) return 0;
  return ColourValue(a, dc, static_cast<INT_PTR>(GetSysColorBrush(COLOR_WINDOW)));
}

// The form's background: the entity's own colour, else the user's window background.
win::HBRUSH FormFields::BackgroundBrush() const {
  win::COLORREF c;
  // The entity's colour is a name looked up among the named colours, and its brush is cached by
  // BrushFor.
  if (Colour(entity_.colour, &c)) return BrushFor(c);
  return GeneratedWindowBrush();
}

win::INT_PTR FormFields::StaticColour(win::HDC dc, win::HWND control, win::HBRUSH background) const {
  using namespace win;
  const int id = GetDlgCtrlID(control);
  // Transparent mode lets labels and buttons draw over whatever brush is returned.
  SetBkMode(dc, TRANSPARENT);
  INT_PTR brush = static_cast<INT_PTR>(background);
  SetTextColor(dc, kLabelColour);
  const int n = static_cast<int>(entity_.attributes.size());
  // Labels have the ids kLabel + i. The mandatory label colour is set first, so a named label text
  // colour overrides it.
  if (id >= formid::kLabel && id < formid::kLabel + n) {
    const Attribute& a = entity_.attributes[static_cast<size_t>(id - formid::kLabel)];
    if (a.mandatory && MandatoryColouringOf(UserPreferences()).labels)
      SetTextColor(dc, UserPreferences().specialFieldsColor);
    COLORREF c;
    if (Colour(a.labelTextColour, &c)) SetTextColor(dc, c);
    if (Colour(a.labelBackColour, &c)) {
      SetBkColor(dc, c);
      brush = static_cast<INT_PTR>(BrushFor(c));
    }
  } else if (id >= formid::kValue && id < formid::kValue + n) {
    const Attribute& a = entity_.attributes[static_cast<size_t>(id - formid::kValue)];
    ColourMandatoryField(a, dc);
    // A value shown as static text gets the same colours as in EditColour, with the passed
    // background as the fallback brush.
    brush = ColourValue(a, dc, brush);
  } else if (id >= formid::kRadioBase) {
    // The buttons of a radio group are the field itself.
    const int i = (id - formid::kRadioBase) / formid::kRadioStep;
    if (i < n && KindOf(entity_.attributes[static_cast<size_t>(i)]) == AttributeKind::RadioGroup)
      ColourMandatoryField(entity_.attributes[static_cast<size_t>(i)], dc);
  }
  return brush;
}

}  // namespace varo
