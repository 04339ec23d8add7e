// The example application's forms on a database made by its own scripts (SQLite): what a clerk
// sees on a blank form and what a store writes, with the example's defaults, code lists, field
// lengths and sequence numbers.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

// The windowing headers come before the database ones (the ODBC headers define BOOL).
#include "win/headless.h"
#include "win/win.h"
#include "../db/db_backend.h"
#include "config/preferences.h"
#include "config/settings.h"
#include "config/ui_hooks.h"
#include "db/environment.h"
#include "forms/dialogs/app_services.h"
#include "forms/dialogs/form_classes.h"
#include "forms/dialogs/window_manager.h"
#include "forms/edit/edit_dlg.h"
#include "forms/templates/attribute_layout.h"
#include "forms/templates/form_catalogue.h"
#include "forms/windows/list_window_resources.h"
#include "model/model_options.h"
#include "records/record.h"
#include "records/record_list.h"
#include "support/global_model.h"
#include "support/temp_dir.h"

namespace varo::testing {
namespace {

// Reads a file of the example application from the source tree; a missing file gives an empty
// string.
std::string ReadSource(const std::string& name) {
  std::ifstream in(std::string(VARO_SOURCE_DIR "/examples/orders/") + name);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class ExampleForms : public DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    // Returns when the base fixture skipped or failed, so nothing below runs against a missing
    // connection.
    if (IsSkipped() || HasFatalFailure()) return;
    // The scripts name their tables plainly: on a shared server they would meet other runs.
    if (ThisBackend() != Backend::SQLite) GTEST_SKIP() << "the example's scripts run on SQLite here";
    // Settings, preferences and windows are reset, then the example's model is loaded and its
    // options applied; form classes and list resources are registered before the catalogue is
    // built and the edit forms installed.
    ResetSettings();
    ResetPreferences();
    WindowManager().Reset();
    record_cache::Allocate(1024);
    test::LoadGlobalModel(dir_, ReadSource("model.yaml"));
    ApplyModelOptions(GlobalModel(), GlobalSettings());
    ASSERT_TRUE(RegisterFormClasses());
    RegisterListWindowResources();
    BuildFormCatalogue(GlobalModel());
    InstallEditForms();
    // Each script is split into statements: lines beginning "--" are skipped, and a line whose
    // last character is ';' ends the statement, so a semicolon followed by a space or CR does not.
    for (const char* script : {"varo.sql", "utables.sql"}) {
      std::string text = ReadSource(script), statement;
      std::istringstream lines(text);
      for (std::string line; std::getline(lines, line);) {
        if (line.rfind("--", 0) == 0) continue;
        statement += line + "\n";
        if (!line.empty() && line.back() == ';') {
          // The first pop_back removes the line break added above, the second the semicolon:
          // "CREATE TABLE t (a INT);" runs as "CREATE TABLE t (a INT)".
          statement.pop_back();
          statement.pop_back();
          Exec(statement);
          statement.clear();
        }
      }
      // Text left after the last semicolon runs too, unless it is only spaces and line breaks.
      if (statement.find_first_not_of(" \n") != std::string::npos) Exec(statement);
    }
    // Forms find the database through TheEnvironment, so it points at this test's environment
    // until TearDown clears it.
    TheEnvironment = env_.get();
    env_->RememberConnectionString(connectionString_, 1);
    // Every box is recorded and answered with OK.
    Hooks().messageBox = [this](std::string_view text, std::string_view, unsigned) {
      boxes_.push_back(std::string(text));
      return mb::kIdOk;
    };
  }
  void TearDown() override {
    // Destroys every window the manager still holds; a handle that is no longer a window is
    // released instead, otherwise FirstWindow would keep returning it and the loop would never
    // end.
    while (win::HWND h = WindowManager().FirstWindow()) {
      if (!win::IsWindow(h)) {
        WindowManager().ReleaseWindow(h);
        continue;
      }
      win::DestroyWindow(h);
    }
    // Runs the messages that the destroyed windows posted before the hooks, services and cache go
    // away.
    driver_.RunUntilIdle();
    ResetUiHooks();
    Services() = AppServices{};
    record_cache::Free();
    TheEnvironment = nullptr;
    DbTest::TearDown();
    ClearFormCatalogue();
    ResetModel(GlobalModel());
  }

  // With no key the form opens blank in mode 0; with a key the record is loaded by it first and
  // the form opens in mode 1. Returns null when no window was made.
  TEditDlg* Open(const std::string& entity, const std::string& key = "", const std::string& keyName = "") {
    auto record = std::make_unique<TDBRecord>(*FindEntity(GlobalModel(), entity));
    int mode = 0;
    if (!key.empty()) {
      record->SetNewValue(keyName, key);
      EXPECT_TRUE(record->Reload()) << RecordErrorText().text();
      mode = 1;
    }
    const win::HWND h = OpenEditForm(std::move(record), mode);
    driver_.RunUntilIdle();
    return h ? EditFormOf(h) : nullptr;
  }
  win::HWND Value(TEditDlg* f, const std::string& attribute) {
    const Entity& e = f->GetEntity();
    return f->AttributeControl(e.AttributeIndex(FindAttribute(e, attribute)), formid::kValue);
  }
  win::HWND Radio(TEditDlg* f, const std::string& attribute, int k) {
    const Entity& e = f->GetEntity();
    const Attribute* a = FindAttribute(e, attribute);
    // Each attribute owns a block of kRadioStep ids from kRadioBase, and k picks an item within
    // it, on the attribute's page.
    return f->Control(a->page, formid::kRadioBase + formid::kRadioStep * e.AttributeIndex(a) + k);
  }
  bool Checked(win::HWND h) { return win::SendMessageA(h, win::BM_GETCHECK, 0, 0) == win::BST_CHECKED; }
  void Save(TEditDlg* f) {
    driver_.Click(driver_.FindControl(f->Window(), formid::kSave));
    EXPECT_EQ(f->Message(), "Record successfully stored") << (boxes_.empty() ? "" : boxes_.back());
  }
  // The rows of a query, columns joined by "|" and rows by line feeds (the select list holds no
  // commas but its own).
  std::string Row(const std::string& sql) {
    // The column count is the commas before " FROM " plus one: "SELECT LastLineNo, Total FROM" has
    // one comma, so two columns.
    const size_t from = sql.find(" FROM ");
    const int columns = static_cast<int>(std::count(sql.begin(), sql.begin() + static_cast<long>(from), ',')) + 1;
    TSqlStatement st(*conn_);
    if (!SqlSucceeded(st.ExecDirect(sql))) return "<error: " + std::string(st.Message()) + ">";
    std::string out;
    for (int row = 0; st.Fetch() != varo::odbc::kNoData; ++row) {
      if (row) out += "\n";
      for (int c = 0; c < columns; ++c) {
        // The buffer is zeroed and a NULL column (negative indicator) adds nothing, so NULL reads
        // as empty text; longer values are limited by the 512-byte buffer.
        char buffer[512] = {0};
        const int32_t indicator = st.GetText(c, buffer, sizeof buffer);
        if (c) out += "|";
        if (indicator >= 0) out += buffer;
      }
    }
    st.CloseCursor();
    return out;
  }

  test::TempDir dir_;
  win::HeadlessDriver driver_;
  std::vector<std::string> boxes_;
};

// The example's data ends at customer 1003 and its sequence table hands out 1004 next.
TEST_F(ExampleForms, NewCustomerTakesTheDefaultsAndTheNextNumber) {
  TEditDlg* f = Open("Customers");
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(Checked(Value(f, "Active")));           // default "1"
  EXPECT_TRUE(Checked(Radio(f, "CustomerType", 0)));  // Retail, default 'R'
  const std::string name(60, 'N');                    // the whole column can be typed
  driver_.Type(Value(f, "Name"), name);
  const std::string email = "orders.department.of.a.rather.long.company.name@bakery-example.com";
  driver_.Type(Value(f, "Email"), email);
  Save(f);
  // Active, CustomerType and CreditLimit are never typed, so 1, R and 1000 come from the example's
  // defaults.
  EXPECT_EQ(Row("SELECT CustomerNo, Name, Email, Active, CustomerType, CreditLimit FROM Customers "
                "WHERE CustomerNo > 1003"),
            "1004|" + name + "|" + email + "|1|R|1000");
  EXPECT_EQ(driver_.Text(Value(f, "CustomerNo")), "1004");  // the form shows the number it took
  // Storing the customer moves the sequence on by one.
  EXPECT_EQ(Row("SELECT NEXTID FROM SEQNUM WHERE TABLENAME = 'Customers'"), "1005");
}

TEST_F(ExampleForms, PriorityShowsAndStoresTheChosenItem) {
  struct Case {
    const char* product;
    int shown;  // 0 High, 1 Normal, 2 Low
  };
  // Each product's stored priority must check exactly one radio button: 0 the first, 1 the second,
  // 2 the third.
  for (const Case& c : {Case{"FLOUR25", 0}, Case{"YEAST1", 1}, Case{"OVEN-M", 2}}) {
    SCOPED_TRACE(c.product);
    TEditDlg* f = Open("Products", c.product, "ProductCode");
    ASSERT_NE(f, nullptr);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(Checked(Radio(f, "Priority", k)), k == c.shown) << k;
    // Each form is closed before the next product opens.
    win::DestroyWindow(f->Window());
  }
  // A new product starts at Normal; High is stored as 0.
  TEditDlg* f = Open("Products");
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(Checked(Radio(f, "Priority", 1)));
  driver_.Type(Value(f, "ProductCode"), "SALT1");
  driver_.Type(Value(f, "Description"), "Salt, 1 kg");
  driver_.Type(Value(f, "UnitPrice"), "0.80");
  driver_.Click(Radio(f, "Priority", 0));
  Save(f);
  EXPECT_EQ(Row("SELECT Priority FROM Products WHERE ProductCode = 'SALT1'"), "0");
}

TEST_F(ExampleForms, OrdersAndTheirLinesAreNumberedInSequence) {
  TEditDlg* order = Open("Orders");
  ASSERT_NE(order, nullptr);
  driver_.Type(Value(order, "CustomerNo"), "1003");
  Save(order);
  EXPECT_EQ(Row("SELECT OrderNo, CustomerNo, Status FROM Orders WHERE OrderNo > 5002"), "5003|1003|N");
  // Lines added from the order's list: 1, 2; the order's existing lines go on from their last.
  const int lines = order->GetEntity().RelationshipIndex(FindRelationship(order->GetEntity(), "Lines"));
  // Each pass clicks Add on the order's Lines list, finds the OrderLines form it opened, fills the
  // product and stores it.
  for (const char* product : {"FLOUR25", "YEAST1"}) {
    driver_.Click(driver_.FindControl(order->Window(), formid::kListAdd + lines));
    TEditDlg* line = nullptr;
    // Only a window that is itself the form's main window is taken, and the last such OrderLines
    // form found is used.
    for (win::HWND h = WindowManager().FirstWindow(); h; h = WindowManager().NextWindow(h))
      if (TEditDlg* f = EditFormOf(h); f && f->Window() == h && f->GetEntity().name == "OrderLines") line = f;
    ASSERT_NE(line, nullptr);
    driver_.Type(Value(line, "ProductCode"), product);
    Save(line);
    win::DestroyWindow(line->Window());
    driver_.RunUntilIdle();
  }
  // The new order's lines are numbered 1 and 2, and Quantity was not typed, so the 1 is a default.
  EXPECT_EQ(Row("SELECT LineNo, ProductCode, Quantity FROM OrderLines WHERE OrderNo = 5003 ORDER BY LineNo"),
            "1|FLOUR25|1\n2|YEAST1|1");
  // Storing the lines updates the order's last line number and total.
  EXPECT_EQ(Row("SELECT LastLineNo, Total FROM Orders WHERE OrderNo = 5003"), "2|22.75");
  TEditDlg* old = Open("OrderLines");
  ASSERT_NE(old, nullptr);
  driver_.Type(Value(old, "OrderNo"), "5001");
  driver_.Type(Value(old, "ProductCode"), "OVEN-M");
  Save(old);
  // A line for order 5001 added from a standalone form goes on from that order's highest existing
  // line number, as the 3 shows.
  EXPECT_EQ(Row("SELECT MAX(LineNo) FROM OrderLines WHERE OrderNo = 5001"), "3");
}

}  // namespace
}  // namespace varo::testing
