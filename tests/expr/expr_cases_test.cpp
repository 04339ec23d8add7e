// The expression cases written as data (tests/expr/cases/*.test), run by one driver: each file is
// one test, each case a check that names its file and line. A case file reads
//
//   # A comment (a line that starts with "#", anywhere).
//   model orders.yaml          the model source the cases below use (in the same folder)
//   compile Orders             the cases below are compiled for entity Orders: the result is the tree
//   evaluate T n=3 s=abc       the cases below are evaluated for a record of T with these values
//                              (a value runs to the next blank; none holds a blank)
//
//   a - b - c                  the expression (its lines up to the separator)
//   ----                       the separator
//   (- (- a b) c)              the expected tree or value, or "error CODE MESSAGE" for a refusal
//                              (a blank line ends the case)
//
// Values and trees are compared exactly; an error message is compared without trailing blanks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "expr/expr_error.h"
#include "expr/expression.h"
#include "expr/node.h"
#include "records/record.h"
#include "support/global_model.h"
#include "support/temp_dir.h"
#include "support/ui_capture.h"
#include "values/sql_type.h"

namespace varo {
namespace {

namespace fs = std::filesystem;

const fs::path kCaseFolder = fs::path(VARO_SOURCE_DIR) / "tests" / "expr" / "cases";

std::vector<std::string> CaseFiles() {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(kCaseFolder, ec))
    if (entry.path().extension() == ".test") names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::string RightTrimmed(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
  return s;
}

std::string ReadText(const fs::path& path) { return test::TempDir::ReadFile(path.string()); }

// The last refusal of the expression language as a case writes it.
std::string ErrorLine() {
  const int code = FieldExpressionError().code();
  if (code == 0) return "error (none)";
  return RightTrimmed("error " + std::to_string(code) + " " + FieldExpressionError().text());
}

class ExprCases : public ::testing::TestWithParam<std::string> {
 protected:
  // What the expression gives under the current directive.
  std::string Run(const std::string& text) {
    if (!evaluate_) {
      TExpression e;
      if (e.Compile(GlobalModel(), entity_.c_str(), text)) return DescribeTree(e.root.get());
      return ErrorLine();
    }
    TDBRecord r(entity_.c_str());
    for (const auto& [field, value] : values_) r.SetValue(field.c_str(), value);
    if (r.EvaluateText(text, sqltype::kVarChar, 8192, 0)) return std::string(ScratchResult());
    return ErrorLine();
  }

  bool Directive(const std::string& line, const std::string& where) {
    std::istringstream words(line);
    std::string verb;
    words >> verb;
    if (verb == "model") {
      std::string file;
      words >> file;
      const std::string yaml = ReadText(kCaseFolder / file);
      EXPECT_FALSE(yaml.empty()) << where << ": no model source " << file;
      test::LoadGlobalModel(dir_, yaml);
      modelLoaded_ = !yaml.empty() && !::testing::Test::HasFatalFailure();
      return true;
    }
    if (verb == "compile" || verb == "evaluate") {
      evaluate_ = verb == "evaluate";
      words >> entity_;
      values_.clear();
      for (std::string pair; words >> pair;) {
        const size_t eq = pair.find('=');
        EXPECT_NE(eq, std::string::npos) << where << ": a value is written field=value: " << pair;
        if (eq != std::string::npos) values_.emplace_back(pair.substr(0, eq), pair.substr(eq + 1));
      }
      directed_ = !entity_.empty();
      EXPECT_TRUE(directed_) << where << ": " << verb << " names no entity";
      return true;
    }
    return false;
  }

  test::TempDir dir_;
  test::UiCapture ui_;
  bool modelLoaded_ = false, directed_ = false, evaluate_ = false;
  std::string entity_;
  std::vector<std::pair<std::string, std::string>> values_;
};

TEST_P(ExprCases, EveryCaseGivesItsExpectedResult) {
  const std::string name = GetParam();
  std::istringstream in(ReadText(kCaseFolder / name));
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  int cases = 0;
  size_t i = 0;
  while (i < lines.size()) {
    const std::string where = name + ":" + std::to_string(i + 1);
    const std::string& line = lines[i];
    if (line.empty() || line[0] == '#') {
      ++i;
      continue;
    }
    if (line.rfind("model ", 0) == 0 || line.rfind("compile ", 0) == 0 || line.rfind("evaluate ", 0) == 0) {
      Directive(line, where);
      if (::testing::Test::HasFatalFailure()) return;
      ++i;
      continue;
    }
    // A case: the expression's lines, the separator, the expected lines up to a blank line.
    std::string text;
    size_t j = i;
    for (; j < lines.size() && lines[j] != "----"; ++j) {
      if (lines[j].empty()) break;
      if (lines[j][0] == '#') continue;
      text += (text.empty() ? "" : "\n") + lines[j];
    }
    if (j >= lines.size() || lines[j] != "----") {
      ADD_FAILURE() << where << ": a case without its \"----\" line";
      return;
    }
    std::string expected;
    size_t k = j + 1;
    for (; k < lines.size() && !lines[k].empty(); ++k) expected += (k > j + 1 ? "\n" : "") + lines[k];
    if (!modelLoaded_ || !directed_) {
      ADD_FAILURE() << where << ": a case before the \"model\" and \"compile\" or \"evaluate\" lines";
      return;
    }
    std::string actual = Run(text);
    if (expected.rfind("error ", 0) == 0) expected = RightTrimmed(expected);
    EXPECT_EQ(actual, expected) << where << ": " << text;
    ++cases;
    i = k;
  }
  EXPECT_GT(cases, 0) << name << " holds no case";
}

INSTANTIATE_TEST_SUITE_P(Files, ExprCases, ::testing::ValuesIn(CaseFiles()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           std::string id = fs::path(info.param).stem().string();
                           for (char& c : id)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return id;
                         });

// The folder is read when the tests are listed: an empty or missing folder is a failure, not a
// pass with nothing run.
TEST(ExprCaseFiles, TheFolderHoldsCaseFiles) { EXPECT_FALSE(CaseFiles().empty()) << kCaseFolder; }

}  // namespace
}  // namespace varo
