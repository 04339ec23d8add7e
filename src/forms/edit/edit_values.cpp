// Moving values between the record and the controls: InitControls, RecordToControls,
// ControlsToRecord and ApplyPresets, with the control access every part of the form uses.
#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "forms/edit/edit_dlg.h"
#include "forms/edit/edit_values.h"
#include "forms/templates/attribute_layout.h"
#include "records/record.h"
#include "sys/text_compare.h"
#include "values/number_picture.h"
#include "values/picture.h"
#include "values/storage_text.h"
#include "win/win.h"

namespace varo {

// ---- Control access --------------------------------------------------------------------------

win::HWND TEditDlg::Control(int page, int id) const {
  if (!hwnd_) return 0;
  if (pages_) {
    if (win::HWND h = pages_->Control(page < 0 ? 0 : page, id)) return h;
    return win::GetDlgItem(hwnd_, id);
  }
  return win::GetDlgItem(hwnd_, id);
}

win::HWND TEditDlg::AttributeControl(int i, int idBase) const {
  if (i < 0 || i >= static_cast<int>(entity_->attributes.size())) return 0;
  return Control(entity_->attributes[static_cast<size_t>(i)].page, idBase + i);
}

win::HWND TEditDlg::RelationshipControl(int r, int idBase) const {
  if (r < 0 || r >= static_cast<int>(entity_->relationships.size())) return 0;
  return Control(entity_->relationships[static_cast<size_t>(r)].placement / 10, idBase + r);
}

std::string TEditDlg::ControlText(win::HWND control) const {
  return control ? win::GetWindowTextString(control) : std::string();
}

// ---- Helpers ---------------------------------------------------------------------------------

namespace edit {

bool IsCharacterType(const Attribute& a) { return a.typeCode == 1 || a.typeCode == 12 || a.typeCode == -1; }

std::string ClassOf(win::HWND h) {
  char name[64] = {0};
  if (h) win::GetClassNameA(h, name, sizeof name);
  return name;
}

bool IsDatePicker(win::HWND h) { return sys::EqualsNoCase(ClassOf(h), "SysDateTimePick32"); }

bool IsDropList(win::HWND combo) { return (win::GetWindowLongA(combo, win::GWL_STYLE) & 0x3) == win::CBS_DROPDOWNLIST; }

std::string NormaliseNumber(std::string_view text) {
  std::string out;
  bool negative = false;
  for (char c : text) {
    if (c == '(' || c == ')')
      negative = negative || c == '(';
    else if (c == ',' || c == '$' || c == '%' || c == ' ' || c == '\t')
      continue;
    else
      out += c;
  }
  if (out.empty()) return out;
  char* end = nullptr;
  std::strtod(out.c_str(), &end);
  if (!end || *end != '\0') return std::string(text);  // not a number: validation reports it
  if (negative && out[0] != '-') out.insert(out.begin(), '-');
  return out;
}

bool StorageToSystemTime(std::string_view value, int typeCode, win::SYSTEMTIME& st) {
  int y = 1901, mo = 1, d = 1, h = 0, mi = 0, s = 0;
  std::string v(value);
  bool ok = false;
  if (typeCode == 10)
    ok = std::sscanf(v.c_str(), "%d:%d:%d", &h, &mi, &s) == 3;
  else if (typeCode == 11)
    ok = std::sscanf(v.c_str(), "%d-%d-%d %d:%d:%d", &y, &mo, &d, &h, &mi, &s) >= 3;
  else
    ok = std::sscanf(v.c_str(), "%d-%d-%d", &y, &mo, &d) == 3;
  if (!ok) return false;
  st = win::SYSTEMTIME{};
  st.wYear = static_cast<win::WORD>(y), st.wMonth = static_cast<win::WORD>(mo), st.wDay = static_cast<win::WORD>(d);
  st.wHour = static_cast<win::WORD>(h), st.wMinute = static_cast<win::WORD>(mi), st.wSecond = static_cast<win::WORD>(s);
  return true;
}

std::string SystemTimeToStorage(const win::SYSTEMTIME& st, int typeCode) {
  char buf[40];
  if (typeCode == 10)
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", st.wHour, st.wMinute, st.wSecond);
  else if (typeCode == 11)
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute,
                  st.wSecond);
  else
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", st.wYear, st.wMonth, st.wDay);
  return buf;
}

const char* BlankEntryText(int displayLength) {
  switch (displayLength) {
    case 1: return "-";
    case 2: return "()";
    case 3: return "(-)";
    case 4: return "(--)";
    case 5: return "(---)";
    default: return "(None)";  // 6 or more, and 0 (no length given)
  }
}

int RadioIndexOf(const Attribute& a, std::string_view value) {
  if (value.empty()) return -1;
  if (!IsCharacterType(a)) return std::atoi(std::string(value).c_str());
  std::string trimmed(value);
  while (!trimmed.empty() && trimmed.back() == ' ') trimmed.pop_back();
  if (a.codeList)
    for (size_t k = 0; k < a.codeList->items.size(); ++k)
      if (sys::EqualsNoCase(a.codeList->items[k].code, trimmed)) return static_cast<int>(k);
  return -1;
}

std::string TimePickerFormat(std::string_view picture) {
  std::string out;
  bool quoted = false;
  auto field = [&](const char* f) {
    if (quoted) out += '\'';
    quoted = false;
    out += f;
  };
  auto literal = [&](char c) {
    if (!quoted) out += '\'';
    quoted = true;
    if (c == '\'') out += '\'';  // a quote inside a quoted run is written twice
    out += c;
  };
  auto at = [&](size_t i, std::string_view token) {
    if (picture.size() - i < token.size()) return false;
    for (size_t k = 0; k < token.size(); ++k)
      if (std::toupper(static_cast<unsigned char>(picture[i + k])) != token[k]) return false;
    return true;
  };
  size_t i = 0;
  while (i < picture.size()) {
    if (at(i, "HH24"))
      field("HH"), i += 4;
    else if (at(i, "HH12"))
      field("hh"), i += 4;
    else if (at(i, "HH"))
      field("hh"), i += 2;
    else if (at(i, "MI") || picture.substr(i, 2) == "mm")
      field("mm"), i += 2;
    else if (at(i, "SS"))
      field("ss"), i += 2;
    else if (at(i, "AM") || at(i, "PM") || at(i, "TT"))
      field("tt"), i += 2;
    else if (at(i, "A.M") || at(i, "P.M"))
      field("tt"), i += 3;
    else if (at(i, "YYYY"))
      field("yyyy"), i += 4;
    else if (at(i, "YY"))
      field("yy"), i += 2;
    else if (at(i, "MM"))
      field("MM"), i += 2;
    else if (at(i, "DD"))
      field("dd"), i += 2;
    else if (picture[i] == '"') {
      // A quoted literal of the picture, a doubled quote standing for one.
      for (++i; i < picture.size(); ++i) {
        if (picture[i] == '"' && !(i + 1 < picture.size() && picture[i + 1] == '"')) break;
        if (picture[i] == '"') ++i;
        literal(picture[i]);
      }
      ++i;
    } else {
      literal(picture[i++]);
    }
  }
  if (quoted) out += '\'';
  return out;
}

PictureKind KindOfType(int typeCode) {
  return typeCode == 9 ? PictureKind::Date : typeCode == 10 ? PictureKind::Time : PictureKind::Timestamp;
}

}  // namespace edit

using namespace edit;

// ---- InitControls ----------------------------------------------------------------------------

void TEditDlg::InitControls() {
  using namespace win;
  const Relationship* fixedBy = openerRelationship_ ? openerRelationship_->reverse : nullptr;
  for (size_t idx = 0; idx < entity_->attributes.size(); ++idx) {
    const Attribute& a = entity_->attributes[idx];
    const int i = static_cast<int>(idx);
    if (a.hidden) continue;
    win::HWND c = AttributeControl(i, formid::kValue);
    if (!c) continue;
    const AttributeKind kind = KindOf(a);
    if (kind == AttributeKind::ComboBox) {
      if (!IsDropList(c)) {
        SendMessageA(c, CB_LIMITTEXT, static_cast<WPARAM>(a.displayLength), 0);
      } else if (!a.notNull) {
        SendMessageA(c, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(BlankEntryText(a.displayLength)));
      }
      if (a.codeList)
        for (const CodeItem& item : a.codeList->items)
          SendMessageA(c, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.text.c_str()));
      continue;
    }
    if (kind != AttributeKind::Edit || IsDatePicker(c)) continue;
    if (a.displayLength > 0) SendMessageA(c, EM_LIMITTEXT, static_cast<WPARAM>(a.displayLength), 0);
    // A foreign key tied to the opener's record is fixed by the opener.
    if (fixedBy && a.foreignRelationship == fixedBy) {
      EnableWindow(c, FALSE);
      const int r = entity_->RelationshipIndex(a.foreignRelationship);
      const int type = a.foreignRelationship->placement % 10;
      if (type == 0 || type == 3)
        if (win::HWND b = RelationshipControl(r, formid::kLookup)) EnableWindow(b, FALSE);
      if (type == 1)
        if (win::HWND b = RelationshipControl(r, formid::kToOne)) EnableWindow(b, FALSE);
    }
  }
  CreateRelatedLists();
}

// ---- RecordToControls ------------------------------------------------------------------------

void TEditDlg::RecordToControls(win::HWND, int page) {
  using namespace win;
  showing_ = true;
  for (size_t idx = 0; idx < entity_->attributes.size(); ++idx) {
    const Attribute& a = entity_->attributes[idx];
    const int i = static_cast<int>(idx);
    if (a.hidden) continue;
    if (!pages_ && a.page != page) continue;
    win::HWND c = AttributeControl(i, formid::kValue);
    const std::string value = record_->Value(i);
    const AttributeKind kind = KindOf(a);
    if (kind == AttributeKind::CheckBox) {
      if (!c) continue;
      UINT state = BST_CHECKED;
      if (value.empty() && !a.notNull)
        state = BST_INDETERMINATE;
      else if (value.empty() || std::atof(value.c_str()) == 0)
        state = BST_UNCHECKED;
      SendMessageA(c, BM_SETCHECK, state, 0);
      continue;
    }
    if (kind == AttributeKind::RadioGroup) {
      const int count = a.codeList ? static_cast<int>(a.codeList->items.size()) : 0;
      const int chosen = RadioIndexOf(a, value);
      for (int k = 0; k < count; ++k) {
        const int id = formid::kRadioBase + formid::kRadioStep * i + k;
        if (win::HWND b = Control(a.page, id))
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
        const int entry = (value.empty() && !a.notNull) ? 0 : std::atoi(value.c_str()) + o;
        SendMessageA(c, CB_SETCURSEL, static_cast<WPARAM>(entry), 0);
      } else {
        int entry = 0;
        std::string trimmed = value;
        while (!trimmed.empty() && trimmed.back() == ' ') trimmed.pop_back();
        if (a.codeList)
          for (size_t k = 0; k < a.codeList->items.size(); ++k)
            if (sys::EqualsNoCase(a.codeList->items[k].code, trimmed)) {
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
      const bool noDate = value.empty() || (a.typeCode == 9 && value == "1901-01-01");
      if (!noDate && StorageToSystemTime(value, a.typeCode, st))
        SendMessageA(c, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&st));
      else
        SendMessageA(c, DTM_SETSYSTEMTIME, GDT_NONE, 0);
      continue;
    }
    std::string text = value;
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
      text = FormatNumber(std::atof(value.c_str()), a.flags);
    }
    SetWindowTextA(c, text.c_str());
  }
  showing_ = false;
}

// ---- ControlsToRecord ------------------------------------------------------------------------

bool TEditDlg::ReadControlValue(int i, std::string& out) const {
  using namespace win;
  const Attribute& a = entity_->attributes[static_cast<size_t>(i)];
  if (a.hidden || a.shadow) return false;
  win::HWND c = AttributeControl(i, formid::kValue);
  const AttributeKind kind = KindOf(a);
  if (kind == AttributeKind::CheckBox) {
    if (!c) return false;
    const LRESULT s = SendMessageA(c, BM_GETCHECK, 0, 0);
    out = s == BST_INDETERMINATE && !a.notNull ? "" : s == BST_CHECKED ? "1" : "0";
    return true;
  }
  if (kind == AttributeKind::RadioGroup) {
    const int count = a.codeList ? static_cast<int>(a.codeList->items.size()) : 0;
    for (int k = 0; k < count; ++k) {
      win::HWND b = Control(a.page, formid::kRadioBase + formid::kRadioStep * i + k);
      if (b && SendMessageA(b, BM_GETCHECK, 0, 0) == BST_CHECKED) {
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
    const std::string text = ControlText(c);
    const PictureKind pk = KindOfType(a.typeCode);
    if (text.empty()) {
      out.clear();
      return true;
    }
    if (!ParseDateTime(text, EffectivePicture(a.flags, pk), dt, pk)) return false;
    out = a.typeCode == 9 ? DateText(dt) : a.typeCode == 10 ? TimeText(dt) : DateText(dt) + " " + TimeText(dt);
    return true;
  }
  if (IsDatePicker(c)) {
    SYSTEMTIME st;
    const LRESULT r = SendMessageA(c, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&st));
    out = r == GDT_VALID ? SystemTimeToStorage(st, a.typeCode) : std::string();
    return true;
  }
  std::string text = ControlText(c);
  if (text.size() > 8191) text.resize(8191);
  if (!IsCharacterType(a) && a.typeCode != 9 && a.typeCode != 10 && a.typeCode != 11) text = NormaliseNumber(text);
  out = std::move(text);
  return true;
}

bool TEditDlg::ControlsToRecord(win::HWND, int page) {
  for (size_t idx = 0; idx < entity_->attributes.size(); ++idx) {
    const Attribute& a = entity_->attributes[idx];
    if (!pages_ && a.page != page) continue;
    std::string value;
    if (ReadControlValue(static_cast<int>(idx), value)) record_->SetNewValue(static_cast<int>(idx), value);
  }
  return true;
}

// ---- Unsaved edits ---------------------------------------------------------------------------

std::vector<std::string> TEditDlg::FormValues() const {
  // What a read of the form would write, for the fields the user edits (calculated ones are
  // recomputed, so they never count as edits); a field that is not read holds a mark of its own.
  std::vector<std::string> values(entity_->attributes.size(), std::string(1, '\x01'));
  if (!hwnd_) return values;
  for (size_t i = 0; i < values.size(); ++i) {
    if (entity_->attributes[i].calculated) continue;
    std::string v;
    if (ReadControlValue(static_cast<int>(i), v)) values[i] = std::move(v);
  }
  return values;
}

void TEditDlg::NoteShownValues() { shownValues_ = FormValues(); }

bool TEditDlg::FieldsChanged() const { return hwnd_ && FormValues() != shownValues_; }

std::string TEditDlg::ComboValue(const Attribute& a, win::HWND combo) const {
  using namespace win;
  if (!IsDropList(combo)) return ControlText(combo);
  int s = static_cast<int>(SendMessageA(combo, CB_GETCURSEL, 0, 0));
  if (s < 0) s = 0;
  const int o = a.notNull ? 0 : 1;
  if (!a.notNull && s == 0) return {};
  if (!IsCharacterType(a)) return std::to_string(s - o);
  const int k = s - o;
  if (a.codeList && k >= 0 && k < static_cast<int>(a.codeList->items.size()))
    return a.codeList->items[static_cast<size_t>(k)].code;
  return {};
}

// ---- ApplyPresets ----------------------------------------------------------------------------

void TEditDlg::ApplyPresets() {
  // A record read from the database keeps what it holds; a new one starts from the defaults.
  const bool loaded = RecordLoaded();
  defaulted_.assign(entity_->attributes.size(), false);
  for (size_t idx = 0; idx < entity_->attributes.size(); ++idx) {
    const Attribute& a = entity_->attributes[idx];
    const int i = static_cast<int>(idx);
    if (a.shadow || a.calculated) continue;
    const AttributeKind kind = KindOf(a);
    const bool dropList = kind == AttributeKind::ComboBox && !ParsePictureFlags(a.flags).editable;
    if (kind != AttributeKind::CheckBox && kind != AttributeKind::RadioGroup && !dropList) continue;
    if (!record_->Value(i).empty()) continue;
    // A check box, radio group or drop-list always shows a choice, and what it shows is what is
    // stored: an empty one takes the model's default now (the store would not see it empty).
    if (a.defaultExpr && !loaded) {
      if (record_->Evaluate(*a.defaultExpr, a.typeCode, a.typeLength, a.typeScale)) {
        const std::string value = ScratchResult();
        if (!value.empty()) {
          record_->SetNewValue(i, value);
          defaulted_[idx] = true;
          continue;
        }
      }
    }
    if (!a.notNull) continue;
    if ((dropList || kind == AttributeKind::RadioGroup) && IsCharacterType(a) && a.codeList &&
        !a.codeList->items.empty())
      record_->SetNewValue(i, a.codeList->items.front().code);
    else
      record_->SetNewValue(i, "0");
  }
}

bool TEditDlg::RecordLoaded() const {
  for (size_t idx = 0; idx < record_->FieldCount(); ++idx)
    if (record_->Slot(static_cast<int>(idx)).flags & FieldValue::kHasValue) return true;
  return false;
}

std::unique_ptr<TDBRecord> TEditDlg::SearchProbe() const {
  auto probe = std::make_unique<TDBRecord>(*record_);
  if (RecordLoaded() || defaulted_.empty()) return probe;
  const std::vector<std::string> now = FormValues();
  for (size_t i = 0; i < defaulted_.size() && i < now.size() && i < shownValues_.size(); ++i)
    if (defaulted_[i] && now[i] == shownValues_[i]) probe->SetNewValue(static_cast<int>(i), "");
  return probe;
}

// ---- ShowRecord and ReadRecord ---------------------------------------------------------------

void TEditDlg::ShowRecord() { RecordToControls(hwnd_, 0); }

bool TEditDlg::ReadRecord() { return ControlsToRecord(hwnd_, 0); }

}  // namespace varo
