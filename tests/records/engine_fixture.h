// The fixture of the record-engine tests: a small shop model whose tables carry the process id
// (tests on PostgreSQL share one database), loaded as the global model, with its tables created on
// the test's database, the environment installed for work connections, and the statement log
// written into the test's own folder.
#pragma once

#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../db/db_backend.h"
#include "config/connection_settings.h"
#include "config/settings.h"
#include "db/spy_log.h"
#include "model/model.h"
#include "records/record.h"
#include "records/record_list.h"
#include "support/global_model.h"
#include "support/ui_capture.h"

namespace varo::testing {

class EngineTest : public DbTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Replaces "{P}" by this process's table suffix.
  std::string P(std::string text) const;
  // The statement log's lines since the last call (and starts a fresh log).
  std::vector<std::string> Log();
  std::string Count(const std::string& table, const std::string& where = "");
  // A record of the entity "base{P}".
  TDBRecord Rec(const std::string& base) const;
  bool AddCustomer(int no, const std::string& name, const std::string& kind = "R");
  bool AddOrder(int no, int cust);
  bool AddLine(int order, int line, int qty, const std::string& amount);
  // A number read with Scalar (-1 when there is none).
  double Num(const std::string& sql);
  // An expression's result for `r`, or "E<code> <message>".
  std::string Eval(TDBRecord& r, const std::string& text);

  test::TempDir dir_;
  test::UiCapture ui_;
  std::string cwd_;
};

}  // namespace varo::testing
