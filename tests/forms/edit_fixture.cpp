// The edit-form fixture (see edit_fixture.h).
#include "edit_fixture.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "config/preferences.h"
#include "config/settings.h"
#include "db/environment.h"
#include "forms/dialogs/app_services.h"
#include "forms/dialogs/form_classes.h"
#include "forms/dialogs/window_manager.h"
#include "forms/templates/attribute_layout.h"
#include "forms/templates/form_catalogue.h"
#include "forms/windows/list_window_resources.h"
#include "model/model_options.h"
#include "records/record.h"
#include "records/record_list.h"
#include "support/global_model.h"
#include "win/win.h"
#include "support/per_process.h"

namespace varo::testing {
namespace {

// Every "{P}" in the model goes through P, and E looks entities up with the same "{P}" suffix
// through P, so the names used by the tests match the loaded model. Notes carries the "@Z notes"
// field command, Level a code list on page 1, OrderCount a calculated count of orders, and CallAt
// a time picture.
constexpr const char* kModel = R"yaml(
name: shop
useTransactions: true
codeLists:
  - name: Kinds
    items: [{code: R, text: Retail}, {code: W, text: Wholesale}]
  - name: Levels
    items: [{code: "0", text: Bronze}, {code: "1", text: Silver}, {code: "2", text: Gold}]
entities:
  - name: cust{P}
    title: Customer
    viewClause: ORDER BY CustNo
    attributes:
      - {name: CustNo, label: Customer, sqlType: INTEGER, displayLength: 6, key: true, mandatory: true}
      - {name: Name, label: Name, sqlType: VARCHAR(20), displayLength: 20}
      - {name: Vip, label: Vip, sqlType: BIT}
      - {name: Active, label: Active, sqlType: BIT, mandatory: true}
      - {name: Kind, label: Kind, sqlType: CHAR(1), displayLength: 1, codelistname: Kinds}
      - {name: Since, label: Since, sqlType: DATE, displayLength: 10}
      - {name: Notes, label: Notes, sqlType: VARCHAR(400), displayLength: 40, flags: "@Z notes"}
      - {name: Level, label: Level, sqlType: SMALLINT, codelistname: Levels, flags: "@G", mandatory: true, page: 1}
      - {name: OrderCount, label: Orders, sqlType: INTEGER, displayLength: 4, calculated: true,
         defaultValue: "COUNT(Orders:OrderNo)"}
      - {name: Mailing, label: Mailing, sqlType: BIT, defaultValue: "1", mandatory: true}
      - {name: CallAt, label: Call at, sqlType: TIME, flags: "HH:MI AM"}
    relationships:
      - {name: Orders, withent: ord{P}, caption: Orders, revname: Customer, primaryentname: cust{P},
         foreignentname: ord{P}, showOnForeignSide: true, placement: 2}
  - name: ord{P}
    title: Order
    viewClause: ORDER BY OrderNo
    attributes:
      - {name: OrderNo, label: Order, sqlType: INTEGER, displayLength: 6, key: true, mandatory: true}
      - {name: CustNo, label: Customer, sqlType: INTEGER, displayLength: 6, foreignrelname: Customer,
         primattrname: CustNo}
      - {name: Amount, label: Amount, sqlType: "NUMERIC(12,2)", displayLength: 12}
    relationships:
      - {name: Customer, withent: cust{P}, caption: Customer, revname: Orders, primaryentname: cust{P},
         foreignentname: ord{P}, placement: 0}
)yaml";

}  // namespace

std::string EditFormTest::P(std::string text) const { return test::PerProcess(std::move(text)); }

// FindEntity's result is dereferenced unchecked, so E needs a base name present in kModel.
Entity& EditFormTest::E(const std::string& base) { return *FindEntity(GlobalModel(), P(base + "{P}")); }

void EditFormTest::SetUp() {
  DbTest::SetUp();
  if (IsSkipped() || HasFatalFailure()) return;
  ResetSettings();
  ResetPreferences();
  WindowManager().Reset();
  record_cache::Allocate(1024);
  test::LoadGlobalModel(dir_, P(kModel));
  ApplyModelOptions(GlobalModel(), GlobalSettings());
  ASSERT_TRUE(RegisterFormClasses());
  RegisterListWindowResources();
  BuildFormCatalogue(GlobalModel());
  InstallEditForms();
  // The columns match the model's attributes; Mailing is NOT NULL with default 1 in the table as
  // well.
  CreateTable("cust",
              "(CustNo INTEGER PRIMARY KEY, Name VARCHAR(20), Vip SMALLINT, Active SMALLINT, "
              "Kind CHAR(1), Since DATE, Notes VARCHAR(400), Level SMALLINT, OrderCount INTEGER, "
              "Mailing SMALLINT NOT NULL DEFAULT 1, CallAt TIME)");
  CreateTable("ord", "(OrderNo INTEGER PRIMARY KEY, CustNo INTEGER, Amount NUMERIC(12,2))");
  TheEnvironment = env_.get();
  env_->RememberConnectionString(connectionString_, 1);
  // Each box is recorded with its text, caption and flags, and answered with the front of
  // answers_, or with OK once the queue is empty.
  Hooks().messageBox = [this](std::string_view text, std::string_view caption, unsigned flags) {
    boxes_.push_back({std::string(text), std::string(caption), flags});
    if (answers_.empty()) return mb::kIdOk;
    const int a = answers_.front();
    answers_.pop_front();
    return a;
  };
  // Moves into the temporary directory so that files the form writes under relative names land
  // there; TearDown moves back.
  cwd_ = std::filesystem::current_path().string();
  std::filesystem::current_path(dir_.path());
}

void EditFormTest::TearDown() {
  while (win::HWND h = WindowManager().FirstWindow()) {
    if (!win::IsWindow(h)) {
      WindowManager().ReleaseWindow(h);
      continue;
    }
    win::DestroyWindow(h);
  }
  driver_.RunUntilIdle();
  // cwd_ stays empty when SetUp returned early, and then the directory is left unchanged.
  if (!cwd_.empty()) std::filesystem::current_path(cwd_);
  ResetUiHooks();
  Services() = AppServices{};
  record_cache::Free();
  TheEnvironment = nullptr;
  DbTest::TearDown();
  ClearFormCatalogue();
  ResetModel(GlobalModel());
}

TEditDlg* EditFormTest::OpenBlank(const std::string& base) { return OpenOn(std::make_unique<TDBRecord>(E(base))); }

TEditDlg* EditFormTest::OpenOn(std::unique_ptr<TDBRecord> record) {
  // Mode 1 only when ExistsByKey returns exactly 1, so a blank record opens in mode 0.
  const bool exists = record->ExistsByKey() == 1;
  const win::HWND h = OpenEditForm(std::move(record), exists ? 1 : 0);
  driver_.RunUntilIdle();
  return h ? EditFormOf(h) : nullptr;
}

std::unique_ptr<TDBRecord> EditFormTest::Load(const std::string& base, const std::string& keyName,
                                              const std::string& key) {
  auto r = std::make_unique<TDBRecord>(E(base));
  r->SetNewValue(keyName, key);
  // A failed reload is reported without stopping the test, and the record is returned anyway.
  EXPECT_TRUE(r->Reload()) << RecordErrorText().text();
  return r;
}

win::HWND EditFormTest::Value(TEditDlg* form, const std::string& attribute) {
  const Entity& e = form->GetEntity();
  const Attribute* a = FindAttribute(e, attribute);
  // An unknown attribute gives handle 0 instead of a lookup on a null attribute.
  return a ? form->AttributeControl(e.AttributeIndex(a), formid::kValue) : 0;
}

void EditFormTest::Type(TEditDlg* form, const std::string& attribute, const std::string& text) {
  driver_.SetText(Value(form, attribute), text);
}

void EditFormTest::Press(TEditDlg* form, int id) {
  win::HWND b = driver_.FindControl(form->Window(), id);
  // An ASSERT in a helper returns only from the helper; the calling test runs on after the failure
  // is recorded.
  ASSERT_NE(b, 0u) << "no control " << id;
  driver_.Click(b);
}

void EditFormTest::Run(const std::string& sql) {
  TSqlStatement st(*conn_);
  const int32_t rc = st.ExecDirect(sql);
  // kNoData counts as success, as for an UPDATE that matches no row.
  EXPECT_TRUE(SqlSucceeded(rc) || rc == varo::odbc::kNoData) << sql << ": " << st.Message();
}

std::string EditFormTest::Row(const std::string& table, const std::string& columns, const std::string& where) {
  const std::string sql = "SELECT " + columns + " FROM " + Table(table) + (where.empty() ? "" : " WHERE " + where);
  TSqlStatement st(*conn_);
  if (!SqlSucceeded(st.ExecDirect(sql))) return std::string("<error: ") + st.Message() + ">";
  // Only the first row is read, and an empty result gives "<no row>" instead of empty text.
  if (st.Fetch() == varo::odbc::kNoData) return "<no row>";
  // The column count is the commas in the column list plus one, so a column expression must not
  // contain a comma of its own.
  const int n = static_cast<int>(std::count(columns.begin(), columns.end(), ',')) + 1;
  std::string out;
  for (int c = 0; c < n; ++c) {
    char buffer[512];
    buffer[0] = 0;
    const int32_t indicator = st.GetText(c, buffer, sizeof buffer);
    if (c) out += "|";
    if (indicator >= 0) out += buffer;  // NULL reads as the empty text
  }
  st.CloseCursor();
  return out;
}

}  // namespace varo::testing
