// The colours of the edit form under the user's colour preferences: the form's background follows
// "Window_Background" (and the entity's own colour wins), the labels and fields of mandatory
// attributes follow each choice of "Mandatory_Fields_Coloring", and a repaint after the
// preferences changed shows the new choice without reopening the form.
#include <gtest/gtest.h>

#include "config/preferences.h"
#include "edit_fixture.h"
#include "forms/dialogs/app_services.h"
#include "forms/dialogs/base_dlg.h"
#include "forms/templates/attribute_layout.h"
#include "support/backend_suite.h"
#include "win/win.h"

namespace varo::testing {
namespace {

#define COLOURS_SUITE VARO_BACKEND_SUITE(EditColours)
#define COLOURS_TEST(name) TEST_F(COLOURS_SUITE, name)
class COLOURS_SUITE : public EditFormTest {
 protected:
  int Index(TEditDlg* f, const char* name) {
    return f->GetEntity().AttributeIndex(FindAttribute(f->GetEntity(), name));
  }
  // The form as the display shows it after a repaint (what the main window asks for once the
  // preferences changed).
  win::WindowSnapshot Repainted(TEditDlg* f) {
    win::InvalidateRect(f->Window(), nullptr, win::TRUE);
    for (const win::WindowSnapshot& w : driver_.Snapshot().windows)
      if (w.hwnd == f->Window()) return w;
    ADD_FAILURE() << "the form is not shown";
    return {};
  }
};

constexpr win::COLORREF kSpecial = 0x00AA00;
constexpr win::COLORREF kGrey = 0xC0C0C0, kWhite = 0xFFFFFF;

COLOURS_TEST(BackgroundAndMandatoryColouringFollowEachChoice) {
  TEditDlg* f = OpenBlank("cust");
  ASSERT_NE(f, nullptr);
  const int custNo = Index(f, "CustNo"), name = Index(f, "Name");
  win::HWND custLabel = f->Control(0, formid::kLabel + custNo);
  win::HWND nameLabel = f->Control(0, formid::kLabel + name);
  win::HWND custField = Value(f, "CustNo");
  win::HWND nameField = Value(f, "Name");
  win::HWND activeBox = Value(f, "Active");
  win::HWND message = f->Control(-1, formid::kMessageLine);
  ASSERT_TRUE(custLabel && nameLabel && custField && nameField && activeBox && message);
  const win::COLORREF systemWindow = win::GetSysColor(win::COLOR_WINDOW);
  const win::COLORREF normalField = driver_.Control(nameField).colors.text;

  struct Case {
    long background;
    int colouring;
    win::COLORREF formColour;
    bool labels, bold, fields;
  } const cases[] = {
      {2, 1, kGrey, true, false, false},          // the defaults: as the forms always looked
      {1, 1, kWhite, true, false, false},         // "White"
      {0, 0, systemWindow, false, false, false},  // "System colour", colouring "Off"
      {2, 2, kGrey, true, true, false},           // "Labels, bold"
      {1, 3, kWhite, true, false, true},          // "Labels and fields"
      {7, 9, kGrey, true, false, false},          // values no dialog writes: grey, labels only
      {2, 1, kGrey, true, false, false},          // back to the defaults: the bold goes again
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "background " << c.background << ", colouring " << c.colouring);
    Preferences& p = UserPreferences();
    p.windowBackground = c.background;
    p.mandatoryFieldsColoring = c.colouring;
    p.specialFieldsColor = kSpecial;
    const win::WindowSnapshot form = Repainted(f);
    ASSERT_TRUE(form.colors.set);
    EXPECT_EQ(form.colors.brush, c.formColour);
    // The statics stand on the same background: labels, check boxes, the message line.
    for (win::HWND h : {custLabel, nameLabel, activeBox, message}) {
      const win::ControlSnapshot s = driver_.Control(h);
      ASSERT_TRUE(s.colors.set) << s.id;
      EXPECT_EQ(s.colors.brush, c.formColour) << s.id;
    }
    const win::ControlSnapshot label = driver_.Control(custLabel);
    EXPECT_EQ(label.colors.text, c.labels ? kSpecial : kLabelColour);
    EXPECT_EQ(label.font.bold, c.bold);
    EXPECT_EQ(driver_.Control(custField).colors.text, c.fields ? kSpecial : normalField);
    EXPECT_EQ(driver_.Control(activeBox).colors.text, c.fields ? kSpecial : kLabelColour);
    // A field that is not mandatory is never coloured.
    const win::ControlSnapshot other = driver_.Control(nameLabel);
    EXPECT_EQ(other.colors.text, kLabelColour);
    EXPECT_FALSE(other.font.bold);
    EXPECT_EQ(driver_.Control(nameField).colors.text, normalField);
    // Fields keep the window colour whatever the background.
    EXPECT_EQ(driver_.Control(custField).colors.brush, systemWindow);
  }
}

COLOURS_TEST(TheEntitysOwnColourWinsOverTheBackgroundPreference) {
  Services().findColour = [](const std::string& text, win::COLORREF* colour) {
    if (text != "sky") return false;
    *colour = 0xF0CAA6;
    return true;
  };
  E("cust").colour = "sky";
  TEditDlg* f = OpenBlank("cust");
  ASSERT_NE(f, nullptr);
  UserPreferences().windowBackground = 1;
  const win::WindowSnapshot form = Repainted(f);
  const win::COLORREF expected = 0xF0CAA6;
  EXPECT_EQ(form.colors.brush, expected);
  EXPECT_EQ(driver_.Control(f->Control(0, formid::kLabel + Index(f, "Name"))).colors.brush, expected);
}

}  // namespace
}  // namespace varo::testing
