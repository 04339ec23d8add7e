// The layout rules that carry numbers, checked on the templates the catalogue builds from a small
// model: widths of the default form and its bottom row, date pickers, multi-line edits, radio
// groups that shrink or wrap, one lookup button per relationship, NOSHOW, the divider, pages and
// the tab container.
#include <gtest/gtest.h>

#include <string>

#include "model/model_options.h"
#include "config/settings.h"
#include "forms/templates/attribute_layout.h"
#include "forms/templates/form_catalogue.h"
#include "forms/templates/form_layout.h"
#include "support/global_model.h"
#include "support/ui_capture.h"
#include "win/control_defs.h"
#include "win/dialog_template.h"

namespace varo {
namespace {

const char* kModel = R"(
name: layout
title: Layout
codeLists:
  - name: Short
    items: [{code: "0", text: Ab}, {code: "1", text: Cd}]
  - name: Long
    items: [{code: "0", text: Something long}, {code: "1", text: Something long}, {code: "2", text: Something long},
            {code: "3", text: Something long}, {code: "4", text: Something long}, {code: "5", text: Something long},
            {code: "6", text: Something long}, {code: "7", text: Something long}, {code: "8", text: Something long},
            {code: "9", text: Something long}]
entities:
  - name: Plain
    title: Plain
    attributes:
      - {name: Id, label: Id, sqlType: INTEGER, displayLength: 8, key: true}
      - {name: Born, label: Born, sqlType: DATE, displayLength: 10}
      - {name: Due, label: Due, sqlType: DATE, displayLength: 10, calculated: true}
      - {name: Memo, label: Memo, sqlType: VARCHAR(200), displayLength: 40, ctrlHeight: 24}
      - {name: Small, label: Small, sqlType: INTEGER, displayLength: 1, codelistname: Short, ctrlWidth: 200}
      - {name: Big, label: Big, sqlType: INTEGER, displayLength: 1, codelistname: Long}
      - {name: Secret, label: Secret, sqlType: VARCHAR(20), displayLength: 10, calculated: true, flags: NOSHOW}
  - name: Head
    title: Head
    attributes:
      - {name: A, label: A, sqlType: INTEGER, displayLength: 4, key: true}
      - {name: B, label: B, sqlType: INTEGER, displayLength: 4, key: true}
    relationships:
      - {name: Lines, withent: Line, caption: Lines, revname: Head, primaryentname: Head, foreignentname: Line,
         placement: 2}
  - name: Line
    title: Line
    attributes:
      - {name: Note, label: Note, sqlType: VARCHAR(10), displayLength: 10}
      - {name: A, label: A, sqlType: INTEGER, displayLength: 4, foreignrelname: Head, primattrname: A}
      - {name: B, label: B, sqlType: INTEGER, displayLength: 4, foreignrelname: Head, primattrname: B}
    relationships:
      - {name: Head, withent: Head, caption: Head, revname: Lines, primaryentname: Head, foreignentname: Line,
         placement: 0}
  - name: Odd
    title: Odd
    attributes:
      - {name: A, label: A, sqlType: INTEGER, displayLength: 4, foreignrelname: ToHead, primattrname: A}
    relationships:
      - {name: ToHead, withent: Head, caption: Head, revname: Lines, primaryentname: Head, foreignentname: Odd,
         placement: 12}
  - name: Paged
    title: Paged
    attributes:
      - {name: K, label: K, sqlType: INTEGER, displayLength: 4, key: true}
      - {name: S, label: Street, sqlType: VARCHAR(80), displayLength: 60, page: 1}
      - {name: T, label: Town, sqlType: VARCHAR(20), displayLength: 10, page: 2}
options:
  - {name: "PAGE:Paged:1", value: "&Address"}
)";

class FormLayout : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetSettings();
    test::LoadGlobalModel(dir, kModel);
    ApplyModelOptions(GlobalModel(), GlobalSettings());
    BuildFormCatalogue(GlobalModel());
  }
  void TearDown() override {
    ClearFormCatalogue();
    ResetSettings();
  }

  static win::DialogTemplate Parsed(const std::string& name) {
    win::DialogTemplate t;
    const DlgTemplate* block = FindFormTemplate(name);
    EXPECT_NE(block, nullptr) << name;
    if (!block) return t;
    std::string error;
    EXPECT_TRUE(win::ParseDialogTemplate(block->Data(), block->Size(), &t, &error)) << error;
    return t;
  }
  static const win::DialogItemTemplate* Item(const win::DialogTemplate& t, int id) {
    for (const auto& i : t.items)
      if (i.id == id) return &i;
    return nullptr;
  }
  static int CountId(const win::DialogTemplate& t, int id) {
    int n = 0;
    for (const auto& i : t.items) n += i.id == id;
    return n;
  }
  const Entity& E(const char* name) { return *FindEntity(GlobalModel(), name); }

  test::TempDir dir;
  test::UiCapture ui;
};

TEST_F(FormLayout, DefaultFormWidthAndBottomRow) {
  const win::DialogTemplate t = Parsed("Edit_Head");
  EXPECT_EQ(t.cx, 360);
  EXPECT_EQ(t.className, "EditDlg");
  EXPECT_EQ(t.style, 0x90CA0040u);
  EXPECT_EQ(t.title, "Head");
  // Gap (360 - 8 - 270) / 8 = 10.25: x = 4 + k * 40.25, truncated.
  const int ids[9] = {100, 101, 102, 103, 104, 105, 2, 106, 200};
  const int xs[9] = {4, 44, 84, 124, 165, 205, 245, 285, 326};
  for (int k = 0; k < 9; ++k) {
    const auto* b = Item(t, ids[k]);
    ASSERT_NE(b, nullptr) << ids[k];
    EXPECT_EQ(b->x, xs[k]) << ids[k];
    EXPECT_EQ(b->cx, 30);
  }
  EXPECT_EQ(Item(t, 100)->style, 0x50038001u);  // the default button
  EXPECT_EQ(Item(t, 101)->style, 0x50038000u);
  EXPECT_EQ(Item(t, 140)->className, "Static");
  // The related list: label, list view with its three buttons and the count.
  ASSERT_NE(Item(t, 14000), nullptr);
  EXPECT_EQ(Item(t, 14000)->cy, 60);
  EXPECT_EQ(Item(t, 14000)->style, 0x5083100Du);
  EXPECT_EQ(Item(t, 10000)->text, "Lines:");
  EXPECT_EQ(Item(t, 17000)->text, "Dele&te");
  EXPECT_EQ(Item(t, 18000)->style & win::SS_CENTER, win::SS_CENTER);
}

TEST_F(FormLayout, ControlKindsAndWidths) {
  const win::DialogTemplate t = Parsed("Edit_Plain");
  EXPECT_EQ(Item(t, 3000)->className, "IntegerEdit");
  // A date is a 65-wide picker, a calculated date a 50-wide display field.
  EXPECT_EQ(Item(t, 3001)->className, "SysDateTimePick32");
  EXPECT_EQ(Item(t, 3001)->cx, 65);
  EXPECT_EQ(Item(t, 3001)->style, 0x50830022u);
  EXPECT_EQ(Item(t, 3002)->className, "Static");
  EXPECT_EQ(Item(t, 3002)->cx, 50);
  EXPECT_EQ(Item(t, 3002)->style, 0x50020A00u);
  // A two-line edit is multi-line.
  EXPECT_EQ(Item(t, 3003)->className, "Edit");
  EXPECT_EQ(Item(t, 3003)->style, 0x50831044u);
  EXPECT_EQ(Item(t, 3003)->cy, 24);
  // NOSHOW keeps the label and drops the value.
  EXPECT_NE(Item(t, 2006), nullptr);
  EXPECT_EQ(Item(t, 3006), nullptr);
}

TEST_F(FormLayout, RadioGroupsShrinkOrWrap) {
  const win::DialogTemplate t = Parsed("Edit_Plain");
  // Two items of (2 + 4) * 4 = 24 with a gap of 2 fit in the explicit 200: the box shrinks to 58.
  const auto* small = Item(t, 3004);
  ASSERT_NE(small, nullptr);
  EXPECT_EQ(small->className, "Button");
  EXPECT_EQ(small->style & win::BS_TYPEMASK, win::BS_GROUPBOX);
  EXPECT_EQ(small->cx, 58);
  EXPECT_EQ(small->cy, 24);
  EXPECT_EQ(Item(t, 20000 + 500 * 4)->style, 0x50030009u);
  EXPECT_EQ(Item(t, 20000 + 500 * 4 + 1)->style, 0x50010009u);
  // Ten items of 72 do not fit in 352 - 8: four to a line, three lines, 24 + 2 * 12 high.
  const auto* big = Item(t, 3005);
  ASSERT_NE(big, nullptr);
  EXPECT_EQ(big->cx, 352);
  EXPECT_EQ(big->cy, 48);
  const auto* fifth = Item(t, 20000 + 500 * 5 + 4);
  ASSERT_NE(fifth, nullptr);
  EXPECT_EQ(fifth->x, big->x + 4);
  EXPECT_EQ(fifth->y, big->y + 10 + 12);
  EXPECT_EQ(fifth->cx, 72);
  EXPECT_EQ(Item(t, 20000 + 500 * 5 + 9)->y, big->y + 10 + 24);
}

TEST_F(FormLayout, OneLookupButtonForTwoForeignKeysAndNoDividerWithoutKeys) {
  const win::DialogTemplate t = Parsed("Edit_Line");
  EXPECT_EQ(CountId(t, 11000), 1);
  const auto* a = Item(t, 3001);
  const auto* lookup = Item(t, 11000);
  ASSERT_NE(lookup, nullptr);
  EXPECT_EQ(lookup->text, "?");
  EXPECT_EQ(lookup->x, a->x + a->cx + 4);
  EXPECT_EQ(lookup->y, a->y);
  EXPECT_EQ(lookup->cx, 12);
  EXPECT_EQ(CountId(t, -1), 0);  // no divider
  // The relationship is this entity's own foreign key: it has no place in the relationship area.
  EXPECT_EQ(Item(t, 14000), nullptr);

  int dividerY = 77, shared = 0;
  DlgTemplatePtr again = BuildFormPage(E("Line"), 0, false, &dividerY, &shared);
  EXPECT_EQ(dividerY, 77);
  EXPECT_EQ(shared, 360);
  // The Head form has its key group: a divider across the form.
  const win::DialogTemplate head = Parsed("Edit_Head");
  ASSERT_EQ(CountId(head, -1), 1);
  EXPECT_EQ(Item(head, -1)->cx, 352);
  EXPECT_EQ(Item(head, -1)->style, 0x50021007u);
}

TEST_F(FormLayout, LookupTypeOnTheWrongPageWarnsOnce) {
  const win::DialogTemplate t = Parsed("Edit_Odd");
  EXPECT_EQ(Item(t, 11000), nullptr);
  EXPECT_EQ(Item(t, 12000), nullptr);
  int warnings = 0;
  for (const auto& b : ui.boxes) {
    if (b.caption != "Database Model: Warning") continue;
    ++warnings;
    EXPECT_EQ(b.text,
              "Relationship lookup type (page number) incorrect for relationship ToHead from Odd:A\n\n"
              "Relationship button will not be displayed!");
  }
  EXPECT_EQ(warnings, 1);
}

TEST_F(FormLayout, PagesTitlesAndTabContainer) {
  EXPECT_EQ(FindFormTemplate("Edit_Paged__3"), nullptr);
  EXPECT_EQ(FormCatalogueSize(), GlobalModel().templateCount);
  const win::DialogTemplate p1 = Parsed("Edit_Paged__1"), p2 = Parsed("Edit_Paged__2");
  EXPECT_EQ(p1.title, "Paged: Address");
  EXPECT_EQ(p2.title, "Paged: (Secondary Page 2)");
  EXPECT_EQ(p1.style, 0x48000440u);
  EXPECT_EQ(Item(p1, 100), nullptr);  // pages have no command area
  EXPECT_EQ(FormTabLabel(E("Paged"), 1), "Address");
  EXPECT_EQ(FormTabLabel(E("Paged"), 2), "Details");
  // Page 2 sits below the main page's divider (16) and cascades by 4 per page.
  EXPECT_EQ(p2.x, 30 + 2 * 4);
  EXPECT_EQ(p2.y, 20 + 16 + 12);
  // Pages share the widest width.
  EXPECT_EQ(p1.cx, 360);

  // Page 1 needs label 60 + gap 4 + edit (60 + 2) * 4 + margins: 320 wide; every page 16 high.
  EXPECT_EQ(MeasureFormPage(E("Paged"), 1).width, 320);
  EXPECT_EQ(MeasureFormPage(E("Paged"), 0).width, 360);
  EXPECT_EQ(MeasureFormPage(E("Paged"), 0).height, 16);
  const win::DialogTemplate c = Parsed("Edit_Paged");
  EXPECT_EQ(c.title, "Paged");
  EXPECT_EQ(c.cx, 366);
  const auto* tab = Item(c, 21000);
  ASSERT_NE(tab, nullptr);
  EXPECT_EQ(tab->className, "SysTabControl32");
  EXPECT_EQ(tab->text, " ");
  EXPECT_EQ(tab->cx, 365);
  EXPECT_EQ(tab->cy, 40);
  // The command area follows the tab control directly.
  EXPECT_EQ(Item(c, 110)->y, 40 + 2);
}

// A form with more fields than one template can hold (65,535 bytes) is built with what fits, and
// the warning says how many controls are left out rather than dropping them unseen.
TEST_F(FormLayout, FormTooBigForOneTemplateWarns) {
  Entity big = E("Plain");
  const Attribute memo = big.attributes[3];
  for (int i = 0; i < 600; ++i) {
    Attribute a = memo;
    a.name = "M" + std::to_string(i);
    a.label = "A rather long label for field number " + std::to_string(i);
    big.attributes.push_back(a);
  }
  int dividerY = 0, sharedWidth = 0;
  ui.boxes.clear();
  const DlgTemplatePtr t = BuildFormPage(big, 0, false, &dividerY, &sharedWidth);
  ASSERT_NE(t, nullptr);
  EXPECT_LE(t->bytes.size(), 65535u);
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].caption, "Database Model: Warning");
  EXPECT_NE(ui.boxes[0].text.find("The form of Plain (Plain) has more fields than a form can hold: "),
            std::string::npos)
      << ui.boxes[0].text;
  // The small forms of the fixture were built without it.
  dividerY = sharedWidth = 0;
  EXPECT_NE(BuildFormPage(E("Plain"), 0, false, &dividerY, &sharedWidth), nullptr);
  EXPECT_EQ(ui.boxes.size(), 1u);
}

}  // namespace
}  // namespace varo
