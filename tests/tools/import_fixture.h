// The fixture of the import tests that touch a database: a small shop model (products and order
// lines referring to them) whose tables carry the process id, loaded as the global model, with the
// tables created on the test's database (SQLite, or PostgreSQL when VARO_TEST_PG is set) and the
// environment installed for the record engine. Input files and templates go to a temporary folder.
#pragma once

#include <string>
#include <vector>

#include "../db/db_backend.h"
#include "support/temp_dir.h"
#include "support/ui_capture.h"
#include "tools/import/import_run.h"

namespace varo::testing {

class ImportDbTest : public DbTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Replaces "{P}" by this process's table suffix.
  std::string P(std::string text) const;
  std::string Count(const std::string& table, const std::string& where = "");
  // A template for the product table over `input` (written into the folder) with the columns
  // Code, Description, Unit Price, Added, In Stock mapped to the attributes of those labels.
  ImportTemplate ProductTemplate(const std::string& input);
  // Runs the import, collecting the progress list as the window shows it.
  ImportTotals Run(const ImportTemplate& t, ImportObserver observer = {});

  test::TempDir dir_;
  test::UiCapture ui_;
  std::vector<std::string> list_;  // the progress list after the last Run
};

}  // namespace varo::testing
