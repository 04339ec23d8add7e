// The page-level layout: position and header, the key and general groups with the divider, the
// relationship area, the command area, the tab container and the measuring of pages.
//
//   1. model options   2. position and title   3. attribute groups   4. relationship area
//   5. command area    6. BuildFormPage         7. MeasureFormPage
#include "forms/templates/form_layout.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "config/settings.h"
#include "config/ui_hooks.h"
#include "forms/templates/attribute_layout.h"
#include "win/control_defs.h"

namespace varo {
namespace {

// Every layout function reads its gaps, heights and widths from this one screen design, so the
// sizes used for measuring and for building always agree.
const ScreenDesign& Screen() { return GlobalSettings().screen; }
// The style value shared by the view buttons, the list buttons, the navigation buttons and eight
// of the nine bottom buttons; the run buttons and Save use their own values.
constexpr win::DWORD kButtonStyle = 0x38000;

// ---- 1. Model options ------------------------------------------------------------------------

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  // The length check comes first so that substr never returns a piece shorter than prefix; the
  // compare is NamesEqual, not plain equality.
  return s.size() >= prefix.size() && NamesEqual(s.substr(0, prefix.size()), prefix);
}

const ModelOption* PageOption(const Entity& e, int page) {
  // Looks up the option named "PAGE:<entity name>:<page>", so entity Order, page 2 asks for
  // "PAGE:Order:2"; callers check the result for null.
  return FindOption(GlobalModel(), "PAGE:" + e.name + ":" + std::to_string(page));
}

std::string WithoutAmpersands(std::string s) {
  // Removes every '&' so that an option value such as "&Notes" reads "Notes" in a window title or
  // tab label.
  s.erase(std::remove(s.begin(), s.end(), '&'), s.end());
  return s;
}

struct RunButton {
  int number;
  std::string text;
};

std::vector<RunButton> RunButtons(const Entity& e) {
  std::vector<RunButton> out;
  // Options named "RUN:<entity name>:<n>" become run buttons, kept in the order the model lists
  // its options, not sorted by number.
  const std::string prefix = "RUN:" + e.name + ":";
  for (const ModelOption& o : GlobalModel().options) {
    if (!StartsWithNoCase(o.name, prefix)) continue;
    // The number is what LeadingNumber reads from the text after the prefix, and the button
    // caption is the option's value.
    out.push_back({LeadingNumber(o.name.substr(prefix.size())), o.value});
  }
  return out;
}

// ---- 2. Position and title -------------------------------------------------------------------

struct Position {
  int x = 0, y = 0;
};

Position FormPosition(const Entity& e, int page, int dividerY) {
  const ScreenDesign& s = Screen();
  // Without an option, each page is shifted right by one cascade step per page number, while every
  // page starts at the same y.
  Position p{s.secPageCascadeXOff * page + s.initDlgX, s.initDlgY};
  for (const ModelOption& o : GlobalModel().options) {
    // Only an option named "XY:" followed exactly by the entity's name counts, and the loop stops
    // at the first one.
    if (o.name.size() < 3 || !StartsWithNoCase(o.name, "XY:") || o.name.substr(3) != e.name) continue;
    // A value such as "100,50" on page 1 gives x = 100 plus one cascade step; a value that is
    // empty or starts with a comma, such as ",50", keeps the default x.
    if (!o.value.empty() && o.value[0] != ',') p.x = std::atoi(o.value.c_str()) + s.secPageCascadeXOff * page;
    // y is set only when the value has a comma, so a value of just "100" moves x alone.
    if (std::size_t comma = o.value.find(','); comma != std::string::npos) p.y = std::atoi(o.value.c_str() + comma + 1);
    break;
  }
  // A page after the first is placed below the main page's divider line, 12 units further down.
  if (page > 0) p.y += dividerY + 12;
  return p;
}

// ---- 3. Attribute groups ---------------------------------------------------------------------

struct Groups {
  std::vector<int> key, general;
};

Groups SplitGroups(const Entity& e, int page) {
  Groups g;
  // The flag is updated for every attribute before the page and hidden filter, so an attribute
  // that is hidden or on another page still carries the key chain on to the next one.
  bool previousInKey = false;
  for (std::size_t i = 0; i < e.attributes.size(); ++i) {
    const Attribute& a = e.attributes[i];
    // A key attribute opens the key group, and a shadow attribute on page 0 joins it only when the
    // attribute just before it was in the group: for key A, shadow B, shadow C and plain D, the
    // key group is A, B and C.
    const bool inKey = a.key || (a.shadow && a.page == 0 && previousInKey);
    previousInKey = inKey;
    if (a.page != page || a.hidden) continue;
    (inKey ? g.key : g.general).push_back(static_cast<int>(i));
  }
  // Both lists hold indexes into e.attributes in model order, which is the order in which they are
  // placed.
  return g;
}

// Widens *width to the widest control of the page's attributes plus the right margin.
void WidenForAttributes(const Entity& e, const Groups& g, int y, int* width) {
  // Scratch flags, so this trial run cannot mark relationship buttons as placed for the real
  // build.
  std::vector<bool> placed(e.relationships.size(), false);
  // No template is assigned to this context; the only result read back is maxRight.
  PlaceContext m;
  m.pageWidth = *width;
  m.entity = &e;
  m.relButtonPlaced = &placed;
  LayoutCursor cur{0, 0, y};
  // Key attributes come first and general ones second, the same order the build uses, so both runs
  // see the same flow of controls.
  for (int i : g.key) PlaceAttribute(m, cur, e.attributes[i], i);
  for (int i : g.general) PlaceAttribute(m, cur, e.attributes[i], i);
  *width = std::max(*width, m.maxRight + Screen().rightGap);
}

// ---- 4. Relationship area --------------------------------------------------------------------

bool TakesPart(const Entity& e, const Relationship& r) { return r.foreignEntity != &e || r.showOnForeignSide; }

// Places (or measures, with a null template) the view buttons and related lists of the page.
// Returns whether any relationship took part.
bool RelationshipArea(PlaceContext& ctx, const Entity& e, int page, int* width, int sharedWidth, int* y) {
  const ScreenDesign& s = Screen();
  // A null template means measuring: controls are only counted, and the view buttons may widen the
  // page.
  const bool measuring = ctx.tmpl == nullptr;
  bool any = false;
  int k = 0;
  const int viewStep = s.interLblCtrlGap + s.viewButtWidth;
  for (std::size_t r = 0; r < e.relationships.size(); ++r) {
    const Relationship& rel = e.relationships[r];
    // placement encodes page * 10 + kind, where kind 1 is a view button and kinds 2 and 3 are
    // lists; on page 1 the values are 11, 12 and 13.
    if (!TakesPart(e, rel) || rel.placement != page * 10 + 1) continue;
    const int column = k % 3;
    // Each row of three starts with a gap; the row's height is added once its third button is
    // placed, or below the loop for a short last row.
    if (column == 0) *y += s.interCtrlHeight;
    // The rows are centred on the shared width: with a shared width of 300 and a step of 80,
    // column 0 starts at (300 - 240) / 2 = 30 past the left gap.
    const int x = (sharedWidth - 3 * viewStep) / 2 + s.leftGap + viewStep * column;
    AddItem(ctx, ControlRole::PushButton, rel.caption, formid::kView + static_cast<int>(r), x, *y, s.viewButtWidth,
            s.normHeight, kButtonStyle);
    if (measuring) {
      // The measured need ignores the centring offset and includes a margin of 5, which is added
      // only when the page is narrower than the button's right edge.
      const int need = s.leftGap + viewStep * column + s.viewButtWidth + 5;
      if (*width < need - 5) *width = need;
    }
    if (column == 2) *y += s.normHeight;
    ++k, any = true;
  }
  if (k % 3) *y += s.normHeight;

  for (std::size_t r = 0; r < e.relationships.size(); ++r) {
    const Relationship& rel = e.relationships[r];
    const int kind = rel.placement - page * 10;
    if (!TakesPart(e, rel) || (kind != 2 && kind != 3)) continue;
    any = true;
    // A leading row count in text137 fixes the list height: 5 rows give 9 * 5 + 22 = 67; otherwise
    // the kind chooses between the small and large heights.
    const int rows = rel.text137.empty() ? 0 : LeadingNumber(rel.text137);
    int lh, step;
    if (rows > 0) {
      lh = 9 * rows + 22, step = s.smallInterButtHeight + s.normHeight;
    } else if (kind == 2) {
      lh = s.smallListBoxHeight, step = s.smallInterButtHeight + s.normHeight;
    } else {
      lh = s.largeListBoxHeight, step = s.largeInterButtHeight + s.normHeight;
    }
    // Offset that centres the three buttons and the count line against the list: with a height of
    // 67, a step of 18 and a normal height of 12, o = (67 - 54 - 12) / 2 = 0; a list shorter than
    // the column makes it negative.
    const int o = (lh - 3 * step - s.normHeight) / 2;
    // Every ID below is the base ID plus the relationship's index, so each list gets its own
    // label, list, buttons and count line.
    const int ri = static_cast<int>(r);
    *y += s.interCtrlHeight;
    AddItem(ctx, ControlRole::Static, rel.caption + ":", formid::kRelLabel + ri, s.leftGap, *y,
            *width - s.leftGap - s.rightGap, s.normHeight, 0);
    *y += s.normHeight;
    // The button column is right-aligned on the page width, and the list fills the space from the
    // left gap up to it.
    const int bx = *width - s.rightGap - s.defAEDButtWidth;
    AddItem(ctx, ControlClass{std::string(win::WC_LISTVIEW)}, "", formid::kRelList + ri, s.leftGap, *y,
            bx - s.leftGap - s.interCtrlCtrlGap, lh, 0x83100D);
    const char* texts[3] = {"&Add", "&Edit", "Dele&te"};
    const int ids[3] = {formid::kListAdd, formid::kListEdit, formid::kListDelete};
    for (int j = 0; j < 3; ++j)
      AddItem(ctx, ControlRole::PushButton, texts[j], ids[j] + ri, bx, *y + o + j * step, s.defAEDButtWidth,
              s.normHeight, kButtonStyle);
    AddItem(ctx, ControlRole::Static, "", formid::kListCount + ri, bx, *y + o + 3 * step, s.defAEDButtWidth,
            s.normHeight, win::SS_CENTER);
    *y += lh;
  }
  // The closing gap is added only when something was placed, and the return value lets the command
  // area skip its own gap.
  if (any) *y += s.interCtrlHeight;
  return any;
}

// ---- 5. Command area -------------------------------------------------------------------------

void CommandArea(PlaceContext& ctx, const Entity& e, int width, int sharedWidth, int* y, bool gapBeforeRun) {
  const ScreenDesign& s = Screen();
  const std::vector<RunButton> runs = RunButtons(e);
  const int runStep = s.interLblCtrlGap + s.runButtWidth;
  // Adds a gap before the first run row only when the caller asks for one and at least one run
  // button exists.
  if (!runs.empty() && gapBeforeRun) *y += s.interCtrlHeight;
  for (std::size_t k = 0; k < runs.size(); ++k) {
    const int column = static_cast<int>(k % 3);
    if (column == 0) *y += s.interCtrlHeight;
    // A run number that would push the ID past 0xFFFE gives the button an ID of -1 instead.
    const long id = formid::kRunFirst + static_cast<long>(runs[k].number);
    AddItem(ctx, ControlRole::PushButton, runs[k].text, id <= 0xFFFE ? static_cast<int>(id) : -1,
            (sharedWidth - 3 * runStep) / 2 + s.leftGap + runStep * column, *y, s.runButtWidth, s.normHeight, 0x3A000);
    if (column == 2) *y += s.normHeight;
  }
  // Closes a short last row; a full row was already closed when its third button was placed.
  if (runs.size() % 3) *y += s.normHeight;
  *y += s.interCtrlHeight;

  const char* vcr[4] = {"|<", "<", ">", ">|"};
  // The four navigation buttons take the consecutive IDs kFirst to kFirst + 3.
  for (int k = 0; k < 4; ++k)
    AddItem(ctx, ControlRole::PushButton, vcr[k], formid::kFirst + k,
            s.leftGap + k * (s.vcrButtWidth + s.interVcrButtGap), *y, s.vcrButtWidth, s.vcrButtHeight, kButtonStyle);
  // The message line starts after the four navigation buttons and five gaps, and its width is held
  // at 1 or more on a narrow page.
  const int mx = s.leftGap + 4 * s.vcrButtWidth + 5 * s.interVcrButtGap;
  AddItem(ctx, ControlRole::Static, "", formid::kMessageLine, mx, *y + s.msgYOff, std::max(1, width - s.rightGap - mx),
          2 * s.labelHeight, 0);
  *y += s.vcrButtHeight + s.labelHeight;

  struct Bottom {
    const char* text;
    int id;
  };
  static const Bottom bottom[9] = {
      {"&Save", formid::kSave},    {"&Find", formid::kFind},   {"&Delete", formid::kDelete},
      {"&Reset", formid::kReset},  {"&Print", formid::kPrint}, {"Re&fresh", formid::kRefresh},
      {"Cancel", formid::kCancel}, {"&Help", formid::kHelp},   {"&Import", formid::kImport}};
  // Spreads the nine bottom buttons from the left gap to the right gap: with a width of 500, gaps
  // of 5 and buttons 50 wide, gap = (490 - 450) / 8 = 5; too narrow a page makes it negative and
  // the buttons overlap.
  const double gap = (width - s.leftGap - s.rightGap - 9.0 * s.bottomButtWidth) / 8.0;
  for (int k = 0; k < 9; ++k)
    AddItem(ctx, ControlRole::PushButton, bottom[k].text, bottom[k].id,
            static_cast<int>(s.leftGap + k * (s.bottomButtWidth + gap)), *y, s.bottomButtWidth, s.bottomButtHeight,
            k == 0 ? 0x38001 : kButtonStyle);
  *y += s.bottomButtHeight + s.interCtrlHeight + s.bottomGap;
}

// The template starts with a height of 1, and the caller sets the real size with
// SetDlgTemplateXYWH once the layout's final y is known.
DlgTemplatePtr NewHeader(const std::string& title, win::DWORD style, Position p, int width, std::uint16_t* size) {
  DlgTemplatePtr t;
  const Settings& g = GlobalSettings();
  // A header that cannot be allocated leaves t null, which the caller returns.
  (void)CreateDlgTemplate(&t, size, style, p.x, p.y, width, 1, "", kFormClass, title, g.fontSize, g.fontName);
  return t;
}

// ---- 6. Tab container ------------------------------------------------------------------------

DlgTemplatePtr BuildTabContainer(const Entity& e) {
  int w = 0, h = 0;
  // Measures every page from 0 to pageCount, both ends included, and keeps the largest width and
  // height so that any page fits inside the tab control.
  for (int p = 0; p <= e.pageCount; ++p) {
    const FormPageSize m = MeasureFormPage(e, p);
    w = std::max(w, m.width), h = std::max(h, m.height);
  }
  const int width = w + 6, height = h + 24;
  // The container is the window the user sees: it sits where the form of the entity goes.
  const Position pos = FormPosition(e, 0, 0);
  std::uint16_t size = 0;
  DlgTemplatePtr t = NewHeader(e.title, kFormStyle, pos, width, &size);
  if (!t) return t;
  PlaceContext ctx;
  ctx.tmpl = t.get(), ctx.size = &size, ctx.pageWidth = width, ctx.entity = &e;
  AddItem(ctx, ControlClass{std::string(win::WC_TABCONTROL)}, " ", formid::kTabControl, 0, 0, width - 1, height,
          win::WS_GROUP | win::WS_TABSTOP);
  // The command area sits below the tab control, centred on the container's own width and with no
  // gap before the run buttons.
  int y = height;
  CommandArea(ctx, e, width, width, &y, false);
  // The height becomes the y the command area ended at, replacing the placeholder height of 1.
  SetDlgTemplateXYWH(t.get(), pos.x, pos.y, width, y);
  return t;
}

}  // namespace

std::string FormPageTitle(const Entity& e, int page) {
  // Page 0 and the tab container use the entity's title unchanged.
  if (page <= 0) return e.title;
  char buf[512];
  // The title is cut at 511 characters by snprintf, e.g. "Order: Notes" with the option, or
  // "Order: (Secondary Page 2)" without one.
  if (const ModelOption* o = PageOption(e, page))
    std::snprintf(buf, sizeof buf, "%s: %s", e.title.c_str(), WithoutAmpersands(o->value).c_str());
  else
    std::snprintf(buf, sizeof buf, "%s: (Secondary Page %d)", e.title.c_str(), page);
  return buf;
}

std::string FormTabLabel(const Entity& e, int page) {
  // "Details" is used whenever no "PAGE:" option exists for the page, page 0 included.
  if (const ModelOption* o = PageOption(e, page)) return WithoutAmpersands(o->value);
  return "Details";
}

DlgTemplatePtr BuildFormPage(const Entity& e, int page, bool tabMode, int* dividerY, int* sharedWidth) {
  // Call order matters: page 0 must be built before later pages, because it writes *dividerY,
  // which FormPosition reads for pages after it, and *sharedWidth only grows across the calls.
  if (page < 0) return BuildTabContainer(e);
  const ScreenDesign& s = Screen();
  const Position pos = FormPosition(e, page, *dividerY);
  int width = page == 0 ? s.normDlgWidth : s.secPageDlgWidth;
  // The first page built for an entity seeds the shared width with its own starting width.
  if (*sharedWidth == 0) *sharedWidth = width;
  std::uint16_t size = 0;
  DlgTemplatePtr t = NewHeader(FormPageTitle(e, page), tabMode ? kPageStyle : kFormStyle, pos, width, &size);
  if (!t) return t;

  int y = s.topGap;
  const Groups g = SplitGroups(e, page);
  // The trial run widens the page before the context is filled in, so ctx.pageWidth already holds
  // the final attribute width.
  WidenForAttributes(e, g, y, &width);
  *sharedWidth = std::max(*sharedWidth, width);

  std::vector<bool> placed(e.relationships.size(), false);
  std::vector<int> pictureBottoms;
  PlaceContext ctx;
  ctx.tmpl = t.get(), ctx.size = &size, ctx.pageWidth = width, ctx.entity = &e;
  ctx.relButtonPlaced = &placed, ctx.pictureBottoms = &pictureBottoms;
  LayoutCursor cur{0, 0, y};
  for (int i : g.key) PlaceAttribute(ctx, cur, e.attributes[i], i);
  // The divider exists only when there are key attributes; *dividerY records the key group's
  // bottom, and the line spans the shared width, not the page width.
  if (!g.key.empty()) {
    y = cur.bottom;
    *dividerY = y;
    y += s.beforeDivLineHeight;
    AddItem(ctx, ControlRole::Static, "", formid::kDivider, s.leftGap, y, *sharedWidth - s.leftGap - s.rightGap, 1,
            0x21007);
    y += s.afterDivLineHeight;
    // Resets the cursor so that the general attributes start below the divider.
    cur.bottom = y;
  }
  for (int i : g.general) PlaceAttribute(ctx, cur, e.attributes[i], i);
  y = cur.bottom;
  // Pictures can reach below the cursor's bottom, so the lowest of them also counts.
  for (int b : pictureBottoms) y = std::max(y, b);

  const bool related = RelationshipArea(ctx, e, page, &width, *sharedWidth, &y);
  // In tab mode the container holds the command area, so pages get none.
  if (!tabMode) {
    const bool placedAny = !g.key.empty() || !g.general.empty();
    // A relationship area already ends with a gap, so run buttons get their own gap only when
    // there was none and some attribute was placed.
    CommandArea(ctx, e, width, *sharedWidth, &y, !related && placedAny);
  }
  // Tab pages all take the shared width so they line up inside the container, while a single form
  // keeps its own width.
  SetDlgTemplateXYWH(t.get(), pos.x, pos.y, tabMode ? *sharedWidth : width, y);
  // Controls that could not be added are counted in the context, and the user is told how many
  // were left out.
  if (ctx.itemsLeftOut > 0) {
    ShowMessageBox("The form of " + e.name + " (" + FormPageTitle(e, page) +
                       ") has more fields than a form can hold: " + std::to_string(ctx.itemsLeftOut) +
                       " of its controls will not be displayed!",
                   "Database Model: Warning", mb::kOk | mb::kIconExclamation);
  }
  return t;
}

// Repeats the build's layout without a template and without a command area; the tab container adds
// its own command area below the measured pages.
FormPageSize MeasureFormPage(const Entity& e, int page) {
  const ScreenDesign& s = Screen();
  int width = page == 0 ? s.normDlgWidth : s.secPageDlgWidth;
  int y = s.topGap;
  const Groups g = SplitGroups(e, page);
  WidenForAttributes(e, g, y, &width);

  std::vector<bool> placed(e.relationships.size(), false);
  std::vector<int> pictureBottoms;
  PlaceContext ctx;
  ctx.pageWidth = width, ctx.entity = &e;
  ctx.relButtonPlaced = &placed, ctx.pictureBottoms = &pictureBottoms;
  LayoutCursor cur{0, 0, y};
  for (int i : g.key) PlaceAttribute(ctx, cur, e.attributes[i], i);
  // Here the divider's space is added only when both groups have attributes, while the build adds
  // it whenever the key group has any.
  if (!g.key.empty() && !g.general.empty()) cur.bottom += s.beforeDivLineHeight + s.afterDivLineHeight;
  for (int i : g.general) PlaceAttribute(ctx, cur, e.attributes[i], i);
  y = cur.bottom;
  for (int b : pictureBottoms) y = std::max(y, b);
  // The page's own width serves as the shared width for centring, and view buttons may widen it
  // further.
  RelationshipArea(ctx, e, page, &width, width, &y);
  return {width, y};
}

}  // namespace varo
