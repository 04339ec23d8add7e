// The fixture of the list-box and list-window tests: a small model (customers with orders, and a
// reference entity with a character, a date and a numeric key that a lookup fills), loaded as the
// global model, its tables created on the test's database (names carry the process id, as tests on
// PostgreSQL share one database), the environment installed for work connections, and the
// headless display.
#pragma once

#include <memory>
#include <string>
#include <vector>

// The windowing layer's names first: the ODBC headers define some of them as macros.
#include "win/headless.h"
#include "win/types.h"
#include "../db/db_backend.h"
#include "support/backend_suite.h"
#include "support/global_model.h"
#include "support/temp_dir.h"
#include "support/ui_capture.h"

namespace varo {
struct Entity;
struct Relationship;
}  // namespace varo

namespace varo::testing {

class ListsTest : public DbTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::string P(std::string text) const;
  Entity& E(const std::string& base);
  const Relationship& R(const std::string& entityBase, const std::string& name);
  // The number of rows of a table of this test.
  std::string Count(const std::string& base) { return Scalar("SELECT COUNT(*) FROM " + Table(base)); }
  // Inserts `count` orders numbered from `first` for customer `customer`.
  void InsertOrders(int customer, int first, int count);
  // A report list view in owner-data mode inside a plain window (0 parent: a top-level host).
  win::HWND MakeListView(win::HWND parent = 0);

  test::TempDir dir_;
  test::UiCapture ui_;
  std::unique_ptr<win::HeadlessDriver> driver_;
  std::vector<win::HWND> hosts_;
};

}  // namespace varo::testing
