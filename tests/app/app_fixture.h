// The fixture of the application tests: a fresh application folder (model file, configuration,
// creation scripts) started in-process on the headless display, against SQLite (a database file in
// the folder) or PostgreSQL (a schema of its own in the cluster named by VARO_TEST_PG, so that
// parallel runs never share tables). The user's configuration folder is a temporary one.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "app/startup.h"
#include "support/temp_dir.h"
#include "win/headless.h"

namespace varo::apptest {

bool OnPostgres();

class AppTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Writes the folder: the model (with logins when asked), orders.ini with `iniExtra` appended,
  // varo.sql and utables.sql.
  void WriteApplication(bool logins, const std::string& iniExtra = "");
  // Runs start-up; the queued answers and modal actions of `driver` take part.
  StartResult Start(int* code);
  // Ends a started application.
  void End();
  // The first column of the first row of a query on the application database, "<error ...>" or
  // "<no row>".
  std::string Scalar(const std::string& sql);
  // The texts of the boxes answered so far, as "caption|text".
  std::vector<std::string> Boxes() const;

  win::HeadlessDriver driver;
  test::TempDir app, home;
  StartOptions options;
  std::string schema;  // PostgreSQL only
  bool started = false;

 private:
  std::string cwd_, savedXdg_;
  bool hadXdg_ = false;
};

}  // namespace varo::apptest
