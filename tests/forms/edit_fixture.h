// The fixture of the edit-form tests: a small customer/order model (tables carry the process id,
// as tests on PostgreSQL share one database) loaded as the global model, its forms laid out, its
// tables created on the test's database, the headless display, and message boxes answered from a
// queue the test fills (each box shown is recorded).
#pragma once

#include <deque>
#include <string>
#include <vector>

// The windowing headers come before the database ones (the ODBC headers define BOOL).
#include "win/headless.h"
#include "win/win.h"
#include "forms/edit/edit_dlg.h"
#include "../db/db_backend.h"
#include "config/ui_hooks.h"
#include "support/temp_dir.h"

namespace varo::testing {

struct Box {
  std::string text, caption;
  unsigned flags = 0;
};

class EditFormTest : public DbTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // "{P}" replaced by this process's table suffix.
  std::string P(std::string text) const;
  Entity& E(const std::string& base);  // the entity "base_<pid>"
  // Opens a form on a new record of the entity (mode 0) or on `record` (mode 1).
  TEditDlg* OpenBlank(const std::string& base);
  TEditDlg* OpenOn(std::unique_ptr<TDBRecord> record);
  // A record read from the database by its key values ("CustNo=1").
  std::unique_ptr<TDBRecord> Load(const std::string& base, const std::string& keyName, const std::string& key);

  win::HWND Value(TEditDlg* form, const std::string& attribute);
  void Type(TEditDlg* form, const std::string& attribute, const std::string& text);
  void Press(TEditDlg* form, int id);
  // Runs a statement that may touch no row (which ODBC reports as "no data").
  void Run(const std::string& sql);
  std::string Row(const std::string& table, const std::string& columns, const std::string& where);

  test::TempDir dir_;
  win::HeadlessDriver driver_;
  std::deque<int> answers_;  // the buttons pressed in the next boxes (OK when empty)
  std::vector<Box> boxes_;
  std::string cwd_;
};

}  // namespace varo::testing
