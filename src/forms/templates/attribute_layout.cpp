// Control kinds, picture flags, control widths and the placement of one attribute.
//
//   1. kinds and flags   2. widths   3. items   4. labelled attributes   5. check boxes
//   6. radio groups      7. PlaceAttribute
#include "forms/templates/attribute_layout.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "config/settings.h"
#include "config/ui_hooks.h"
#include "values/sql_type.h"
#include "win/control_defs.h"

namespace varo {
namespace {

const ScreenDesign& Screen() { return GlobalSettings().screen; }

// Characters of a UTF-8 text (code points), the unit the width rules count in.
int Chars(std::string_view s) {
  int n = 0;
  // Counts every byte that is not a UTF-8 continuation byte (10xxxxxx), so each code point counts
  // once: "aé" is three bytes but gives 2.
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

bool EqualsNoCase(std::string_view a, std::string_view b) { return NamesEqual(a, b); }

bool IsCharType(int code) { return code == sqltype::kChar || code == sqltype::kVarChar; }

}  // namespace

// ---- 1. Kinds and flags ----------------------------------------------------------------------

PictureFlags ParsePictureFlags(std::string_view picture) {
  PictureFlags f;
  // Only a picture that starts with '@' carries flags; an empty or other picture gives all flags
  // false.
  if (picture.empty() || picture[0] != '@') return f;
  // Scanning stops at the first blank, so "@M! 999" sets combo and upper and ignores the rest.
  // Letters are case-sensitive and unknown characters are skipped.
  for (std::size_t i = 1; i < picture.size() && picture[i] != ' '; ++i) {
    switch (picture[i]) {
      case 'M': f.combo = true; break;
      case 'G': f.radioGroup = true; break;
      case 'E': f.editable = true; break;
      case 'R': f.radioFromLength = true; break;
      case '!': f.upper = true; break;
      case '.': f.lower = true; break;
      case 'Z': f.openUp = true; break;
      case 'N': f.expand = true; break;
      case 'B': f.browse = true; break;
      case 'P': f.pictureFrame = true; break;
      default: break;
    }
  }
  return f;
}

bool IsPasswordPicture(std::string_view picture) { return EqualsNoCase(picture, "@PASSWORD"); }
bool IsNoShowPicture(std::string_view picture) { return EqualsNoCase(picture, "NOSHOW"); }

AttributeKind KindOf(const Attribute& a) {
  const bool codes = a.codeList != nullptr;
  // The order of the tests decides the kind: a bit column without a code list is always a check
  // box, even when it is calculated or shadow.
  if (a.typeCode == sqltype::kBit && !codes) return AttributeKind::CheckBox;
  const PictureFlags f = ParsePictureFlags(a.flags);
  // With a code list, the M flag, or a CHAR/VARCHAR column without G, gives a combo box. So
  // VARCHAR with codes is a combo, while "@G" on it makes it a radio group.
  if (codes && (f.combo || (IsCharType(a.typeCode) && !f.radioGroup))) return AttributeKind::ComboBox;
  // Any other code list becomes a radio group, including one on an INTEGER or bit column.
  if (codes) return AttributeKind::RadioGroup;
  // Only reached without a code list, so a calculated or shadow column with codes still gets a
  // combo box or radio group.
  if (a.typeCode != sqltype::kBit && (a.calculated || a.shadow)) return AttributeKind::DisplayOnly;
  return AttributeKind::Edit;
}

bool IsLabelled(const Attribute& a) {
  const AttributeKind k = KindOf(a);
  // Everything except check boxes and radio groups, which carry their label in their own text.
  return k == AttributeKind::Edit || k == AttributeKind::DisplayOnly || k == AttributeKind::ComboBox;
}

// ---- 2. Widths -------------------------------------------------------------------------------

namespace {

int RadioItemWidth(const CodeItem& item) {
  // Example: with radioButtChExtra 3 and normChWidth 4, the item "Yes" is (3 + 3) * 4 = 24 units
  // wide.
  return (Chars(item.text) + Screen().radioButtChExtra) * Screen().normChWidth;
}

}  // namespace

int ControlWidth(const Attribute& a, int pageWidth) {
  // A nonzero ctrlWidth returns at once, before kind or type are looked at.
  if (a.ctrlWidth) return a.ctrlWidth;
  const ScreenDesign& s = Screen();
  // The room left for a value control on a standard dialog once margins, the default label column
  // and the label gap are taken off. Combo and edit widths are capped at it.
  const int avail = s.normDlgWidth - s.leftGap - s.rightGap - s.defLabelWidth - s.interLblCtrlGap;
  const int ch = s.normChWidth, len = a.displayLength;
  const PictureFlags f = ParsePictureFlags(a.flags);
  const AttributeKind kind = KindOf(a);
  if (kind == AttributeKind::CheckBox) return (Chars(a.label) + s.checkBoxChExtra) * ch;
  // This test is not KindOf's: it follows the G flag even when M made the attribute a combo. For
  // non-character types it sums the item widths unless R asks for a width from displayLength.
  const bool radioForWidth = a.codeList && (f.radioGroup || (!IsCharType(a.typeCode) && !f.radioFromLength));
  if (radioForWidth) {
    const int limit = pageWidth - s.leftGap - s.rightGap - 2 * s.firstRadioButtXOff;
    int sum = 0;
    for (std::size_t k = 0; k < a.codeList->items.size(); ++k) {
      if (k) sum += s.interRadioButtGap;
      sum += RadioItemWidth(a.codeList->items[k]);
      // Once the running sum passes the room between margins and inner offsets, the group takes
      // the whole page width between margins and its items wrap in PlaceRadioGroup.
      if (sum > limit) return pageWidth - s.leftGap - s.rightGap;
    }
    // Fits on one line: item widths and gaps plus the inner offset on both sides.
    return sum + 2 * s.firstRadioButtXOff;
  }
  if (kind == AttributeKind::ComboBox)
    return std::min((len + (f.editable ? s.edtblComboBoxChExtra : s.comboBoxChExtra)) * ch, avail);
  // Date and time get fixed widths, a calculated date the narrower one. AddEditControl sets the
  // same fixed widths for the pickers.
  if (a.typeCode == sqltype::kDate) return a.calculated ? 50 : 65;
  if (a.typeCode == sqltype::kTime) return 55;
  // Example: displayLength 10, editCtrlChExtra 2 and normChWidth 4 give (10 + 2) * 4 = 48, unless
  // avail is smaller.
  return std::min((len + s.editCtrlChExtra) * ch, avail);
}

// ---- 3. Items --------------------------------------------------------------------------------

void AddItem(PlaceContext& ctx, const ControlClass& cls, const std::string& text, int id, int x, int y, int cx, int cy,
             win::DWORD style) {
  // Updated before the template check, so a measuring pass with a null tmpl still learns the
  // widest right edge.
  ctx.maxRight = std::max(ctx.maxRight, x + cx);
  if (!ctx.tmpl) return;
  // A refused item is only counted; layout goes on and the cursor moves as if it had been added.
  if (!AddDlgTemplateItem(ctx.tmpl, ctx.size, cls, text, id, x, y, cx, cy, style)) ++ctx.itemsLeftOut;
}

void AddItem(PlaceContext& ctx, ControlRole role, const std::string& text, int id, int x, int y, int cx, int cy,
             win::DWORD style) {
  // The role is turned into a class atom or name through the settings' class table.
  AddItem(ctx, GlobalSettings().ClassFor(role), text, id, x, y, cx, cy, style);
}

namespace {

constexpr win::DWORD kButtonStyle = 0x38000;  // WS_GROUP | WS_TABSTOP | BS_FLAT

void StartRow(LayoutCursor& cur) {
  // A new row begins one control gap below the lowest edge placed so far.
  cur.bottom += Screen().interCtrlHeight;
  cur.rowY = cur.bottom;
}

// The value control of an edit: class and style by type, picture and height.
void AddEditControl(PlaceContext& ctx, const Attribute& a, int id, int x, int y, int* w, int h) {
  const ScreenDesign& s = Screen();
  const PictureFlags f = ParsePictureFlags(a.flags);
  const Settings& g = GlobalSettings();
  // Two normal heights or more make a multi-line edit, whatever the column type; only the upper
  // and lower flags change its style.
  if (h >= 2 * s.normHeight) {
    win::DWORD style = f.upper ? 0x83104C : f.lower ? 0x831054 : 0x831044;
    AddItem(ctx, ControlRole::Edit, "", id, x, y, *w, h, style);
    return;
  }
  switch (a.typeCode) {
    case sqltype::kDate:
      // The width is written back through w, so PlaceLabelled's cursor follows the fixed picker
      // width; an explicit ctrlWidth keeps its value.
      if (!a.ctrlWidth) *w = 65;
      AddItem(ctx, ControlRole::DatePicker, "", id, x, y, *w, h, 0x830022);
      return;
    case sqltype::kTime:
      if (!a.ctrlWidth) *w = 55;
      AddItem(ctx, ControlRole::DatePicker, "", id, x, y, *w, h, 0x83002B);
      return;
    case sqltype::kTimestamp: AddItem(ctx, g.ClassFor(ControlRole::EditName), "", id, x, y, *w, h, 0x830080); return;
    case sqltype::kDouble:
    case sqltype::kFloat:
    case sqltype::kReal: AddItem(ctx, ControlRole::RealEdit, "", id, x, y, *w, h, 0x830080); return;
    case sqltype::kNumeric:
    case sqltype::kDecimal:
      // A scale above zero means fractional digits, so NUMERIC(8,2) gets a real edit and
      // NUMERIC(8,0) an integer edit.
      AddItem(ctx, a.typeScale > 0 ? ControlRole::RealEdit : ControlRole::IntegerEdit, "", id, x, y, *w, h, 0x830080);
      return;
    case sqltype::kInteger:
    case sqltype::kSmallInt:
    case sqltype::kTinyInt: AddItem(ctx, ControlRole::IntegerEdit, "", id, x, y, *w, h, 0x830080); return;
    default: break;
  }
  // For character and other types, a password picture takes precedence over the upper and lower
  // flags.
  win::DWORD style = IsPasswordPicture(a.flags) ? 0x8300A8 : f.upper ? 0x830088 : f.lower ? 0x830090 : 0x830080;
  AddItem(ctx, ControlRole::Edit, "", id, x, y, *w, h, style);
}

// The lookup or to-one button of a foreign key, or the open-up, expand or browse button.
void AddSideButton(PlaceContext& ctx, LayoutCursor& cur, const Attribute& a, int i) {
  const ScreenDesign& s = Screen();
  const int bx = cur.x + s.interCtrlButtGap;
  // Each button sits on the current row, one gap right of the control, and moves the cursor past
  // itself so later controls on the row follow it.
  auto button = [&](const char* text, int id, int width) {
    AddItem(ctx, ControlRole::PushButton, text, id, bx, cur.rowY, width, s.normHeight, kButtonStyle);
    cur.x = bx + width;
  };
  if (a.foreignRelationship) {
    const int r = ctx.entity->RelationshipIndex(a.foreignRelationship);
    // An unknown relationship gives no button and is not flagged as placed.
    if (r < 0 || r >= static_cast<int>(ctx.entity->relationships.size())) return;
    // A key of several attributes gets one button per relButtonPlaced vector: only the first
    // attribute placed with that relationship gets it.
    if ((*ctx.relButtonPlaced)[r]) return;
    const int type = a.foreignRelationship->placement, base = a.page * 10;
    // placement must name this attribute's page: on page 2, a placement of 20 or 23 gives the
    // lookup button and 21 the to-one button.
    if (type == base || type == base + 3) {
      button("?", formid::kLookup + r, s.popupButtWidth);
    } else if (type == base + 1) {
      button(">", formid::kToOne + r, s.toOneButtWidth);
    } else if (ctx.tmpl) {
      char text[600];
      std::snprintf(text, sizeof text,
                    "Relationship lookup type (page number) incorrect for relationship %s from %s:%s",
                    a.foreignRelationship->name.c_str(), ctx.entity->name.c_str(), a.name.c_str());
      ShowMessageBox(std::string(text) + "\n\nRelationship button will not be displayed!", "Database Model: Warning",
                     mb::kOk | mb::kIconExclamation);
    }
    (*ctx.relButtonPlaced)[r] = true;
    return;
  }
  // Only attributes without a foreign relationship get one of these, and at most one: open-up
  // before expand before browse.
  const PictureFlags f = ParsePictureFlags(a.flags);
  if (f.openUp)
    button("->", formid::kOpenUp + i, s.openUpButtWidth);
  else if (f.expand)
    button(">>", formid::kExpand + i, s.expandButtWidth);
  else if (f.browse)
    button("Browse", formid::kBrowse + i, s.browseButtWidth);
}

// A picture frame: "@...P...,x,y,w,h" (four numbers after the picture's first comma).
void AddPictureFrame(PlaceContext& ctx, const Attribute& a, int i) {
  const std::size_t comma = a.flags.find(',');
  // The numbers are looked for after the first comma of the whole picture; without a comma there
  // is no frame.
  if (comma == std::string::npos) return;
  int v[4] = {};
  const char* p = a.flags.c_str() + comma + 1;
  for (int k = 0; k < 4; ++k) {
    char* end = nullptr;
    // strtol skips leading blanks and accepts a sign. A missing number, or a separator other than
    // a comma, drops the frame entirely.
    v[k] = static_cast<int>(std::strtol(p, &end, 10));
    if (end == p) return;  // fewer than four numbers: no frame
    p = end;
    if (k < 3) {
      if (*p != ',') return;
      ++p;
    }
  }
  // Example: "@P,10,20,100,50" gives a frame at (10, 20), 100 by 50, and records 70 as its bottom.
  // The frame is placed absolutely and does not move the cursor.
  AddItem(ctx, ControlRole::PushButton, "", formid::kPicture + i, v[0], v[1], v[2], v[3], 0x80000B);
  if (ctx.pictureBottoms) ctx.pictureBottoms->push_back(v[1] + v[3]);
}

// ---- 4. Labelled attributes ------------------------------------------------------------------

void PlaceLabelled(PlaceContext& ctx, LayoutCursor& cur, const Attribute& a, int i) {
  const ScreenDesign& s = Screen();
  const AttributeKind kind = KindOf(a);
  // An explicit height wins; otherwise combo boxes use their own height and other kinds the normal
  // height.
  const int h = a.ctrlHeight ? a.ctrlHeight : kind == AttributeKind::ComboBox ? s.comboBoxHeight : s.normHeight;
  const bool derived = a.calculated || a.shadow;
  const int labelW = a.labelWidth ? a.labelWidth : s.defLabelWidth;
  int labelX;
  // Label column: an explicit labelX wins. Else it is derived from ctrlX using the default label
  // width, not labelWidth. Else ctrlY -1 continues the current row after the previous control.
  // Else it is the left margin.
  if (a.labelX)
    labelX = a.labelX;
  else if (a.ctrlX)
    labelX = a.ctrlX - s.defLabelWidth - s.interLblCtrlGap;
  else if (a.ctrlY == -1)
    labelX = cur.x + s.interCtrlCtrlGap;
  else
    labelX = s.leftGap;

  const bool above = a.labelY == -1;
  // labelY 0 puts the label beside the control. ctrlY 0 starts a new row, -1 stays on the current
  // row, and any other value is the row itself, raised by labelYOff for calculated or shadow
  // values.
  if (a.labelY == 0) {
    if (a.ctrlY == 0)
      StartRow(cur);
    else if (a.ctrlY != -1)
      cur.rowY = a.ctrlY - (derived ? s.labelYOff : 0);
  } else if (above) {
    // Label above: room is made below the last control. The row is then the new bottom, or one
    // normal height above an explicit ctrlY.
    cur.bottom += s.interCtrlHeight;
    if (a.ctrlY == 0)
      cur.rowY = cur.bottom;
    else
      cur.rowY = a.ctrlY - s.normHeight - (derived ? s.labelYOff : 0);
  } else {
    // An explicit labelY: the row is lifted by labelYOff so that the label, placed at row +
    // labelYOff, lands exactly on labelY.
    cur.rowY = a.labelY - s.labelYOff;
  }
  const int labelY = cur.rowY + s.labelYOff;
  AddItem(ctx, ControlRole::Static, a.label, formid::kLabel + i, labelX, labelY, labelW, h, above ? 0x20000 : 0x20002);
  cur.x = labelX + labelW;

  // Value control column: an explicit ctrlX, else the left margin under a label that sits above,
  // else right after the label and its gap.
  const int cx = a.ctrlX ? a.ctrlX : above ? s.leftGap : cur.x + s.interLblCtrlGap;
  // With the label above and no ctrlY, the control drops one normal height below the label's row.
  if (a.ctrlY == 0 && above)
    cur.rowY += s.normHeight;
  else if (a.ctrlY != 0 && a.ctrlY != -1)
    cur.rowY = a.ctrlY;

  int w = ControlWidth(a, ctx.pageWidth);
  const int id = formid::kValue + i;
  // The row bottom uses this height; a combo counts only the normal height, whatever h it was
  // given.
  int rowHeight = h;
  switch (kind) {
    case AttributeKind::DisplayOnly:
      // A NOSHOW picture drops only the value static; the label is still placed and the cursor
      // still advances by w.
      if (!IsNoShowPicture(a.flags)) AddItem(ctx, ControlRole::Static, "", id, cx, cur.rowY, w, h, 0x20A00);
      break;
    case AttributeKind::ComboBox:
      AddItem(ctx, ControlRole::ComboBox, "", id, cx, cur.rowY, w, h,
              ParsePictureFlags(a.flags).editable ? 0xA30042 : 0xA30043);
      rowHeight = s.normHeight;
      break;
    default: AddEditControl(ctx, a, id, cx, cur.rowY, &w, h); break;
  }
  // w may have been changed by AddEditControl for date and time pickers.
  cur.x = cx + w;
  AddSideButton(ctx, cur, a, i);
  ctx.maxRight = std::max(ctx.maxRight, cur.x);
  if (ParsePictureFlags(a.flags).pictureFrame) AddPictureFrame(ctx, a, i);
  // The lowest edge is the lower of the control's and the label's bottoms, so the next StartRow
  // clears both.
  cur.bottom = std::max({cur.bottom, cur.rowY + rowHeight, labelY + s.labelHeight});
}

// ---- 5. Check boxes --------------------------------------------------------------------------

void PlaceCheckBox(PlaceContext& ctx, LayoutCursor& cur, const Attribute& a, int i) {
  const ScreenDesign& s = Screen();
  const int h = a.ctrlHeight ? a.ctrlHeight : s.normHeight;
  // Check boxes default to firstBoolGap rather than leftGap; there is no separate label item,
  // since the label is the box's own text.
  const int x = a.ctrlX ? a.ctrlX : a.ctrlY == -1 ? cur.x + s.interCtrlCtrlGap : s.firstBoolGap;
  if (a.ctrlY == 0)
    StartRow(cur);
  else if (a.ctrlY != -1)
    cur.rowY = a.ctrlY;
  const int w = ControlWidth(a, ctx.pageWidth);
  // Mandatory and optional boxes get different styles.
  AddItem(ctx, ControlRole::CheckBox, a.label, formid::kValue + i, x, cur.rowY, w, h, a.mandatory ? 0x30003 : 0x30006);
  cur.x = x + w;
  ctx.maxRight = std::max(ctx.maxRight, cur.x);
  cur.bottom = std::max(cur.bottom, cur.rowY + h);
}

// ---- 6. Radio groups -------------------------------------------------------------------------

void PlaceRadioGroup(PlaceContext& ctx, LayoutCursor& cur, const Attribute& a, int i) {
  const ScreenDesign& s = Screen();
  // An explicit column wins; otherwise the group follows the previous control on its row (row
  // -1) or starts at the left margin.
  const int x = a.ctrlX ? a.ctrlX : a.ctrlY == -1 ? cur.x + s.interCtrlCtrlGap : s.leftGap;
  if (a.ctrlY == 0)
    StartRow(cur);
  else if (a.ctrlY != -1)
    cur.rowY = a.ctrlY;
  // An explicit width wins; otherwise the measured width is capped by the room from x to the right
  // margin.
  int w = a.ctrlWidth ? a.ctrlWidth : std::min(ControlWidth(a, ctx.pageWidth), ctx.pageWidth - x - s.rightGap);
  const std::vector<CodeItem>& items = a.codeList->items;

  // Measure the lines, then place the items exactly as measured.
  const int inner = w - 2 * s.firstRadioButtXOff;
  const int lineStep = s.normHeight + s.interRadioButtHeight;
  // One line uses thinGroupBoxHeight; each wrapped line adds a normal height plus the gap between
  // radio lines.
  int height = s.thinGroupBoxHeight, run = 0, lines = 1;
  std::vector<std::pair<int, int>> at;  // (x offset within the line, line)
  for (const CodeItem& item : items) {
    const int iw = RadioItemWidth(item);
    // Wraps only when the line already holds an item, so an item wider than the line gets a line
    // of its own rather than an empty line before it.
    if (run > 0 && run + s.interRadioButtGap + iw > inner) {
      ++lines;
      height += lineStep;
      run = 0;
    }
    if (run > 0) run += s.interRadioButtGap;
    // The positions are stored so that the placing loop repeats the measured wrapping exactly.
    at.emplace_back(run, lines - 1);
    run += iw;
  }
  // A single line shorter than w shrinks the box to fit its items.
  if (lines == 1 && run + 2 * s.firstRadioButtXOff < w) w = run + 2 * s.firstRadioButtXOff;

  // The group box takes the attribute's value id; its buttons take ids of their own, derived
  // below.
  AddItem(ctx, ControlRole::GroupBox, a.label, formid::kValue + i, x, cur.rowY + s.groupYOff, w, height,
          win::BS_GROUPBOX);
  for (std::size_t k = 0; k < items.size(); ++k) {
    // Button ids are kRadioBase + kRadioStep * index + k, so attribute 1's third item gets 20000 +
    // 500 + 2 = 20502. The first button's style differs from the others'.
    AddItem(ctx, ControlRole::RadioButton, items[k].text,
            formid::kRadioBase + formid::kRadioStep * i + static_cast<int>(k), x + s.firstRadioButtXOff + at[k].first,
            cur.rowY + s.firstRadioButtYOff + at[k].second * lineStep, RadioItemWidth(items[k]), s.normHeight,
            k == 0 ? 0x30009 : 0x10009);
  }
  cur.x = x + w;
  ctx.maxRight = std::max(ctx.maxRight, cur.x);
  // The group's full height, wrapped lines included, sets the lowest edge.
  cur.bottom = std::max(cur.bottom, cur.rowY + height);
}

}  // namespace

// ---- 7. PlaceAttribute -----------------------------------------------------------------------

void PlaceAttribute(PlaceContext& ctx, LayoutCursor& cur, const Attribute& a, int index) {
  // Edit, display-only and combo attributes all go to PlaceLabelled.
  switch (KindOf(a)) {
    case AttributeKind::CheckBox: PlaceCheckBox(ctx, cur, a, index); break;
    case AttributeKind::RadioGroup:
      // A radio group without items places nothing and leaves the cursor where it was.
      if (a.codeList && !a.codeList->items.empty()) PlaceRadioGroup(ctx, cur, a, index);
      break;
    default: PlaceLabelled(ctx, cur, a, index); break;
  }
}

}  // namespace varo
