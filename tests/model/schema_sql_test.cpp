// The schema generator without a database: the type mapping of every model type in both dialects
// with its boundaries, the script's form (what the start-up's script runner needs), what the model
// decides (keys, NOT NULL, defaults, foreign keys, indexes), names the engine could not write, the
// change classification of the migration, and the example's checked-in script kept equal to the
// generator's.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "model/schema_diff.h"
#include "model/schema_sql.h"
#include "support/model_yaml.h"
#include "values/sql_type.h"

namespace varo {
namespace {

struct TypeRow {
  const char* model;
  const char* sqlite;    // "!" : refused
  const char* postgres;  // "!" : refused
};

// The rows sit on the boundaries. PostgreSQL accepts CHAR(10485760) but refuses CHAR(10485761),
// which SQLite keeps. A VARCHAR above 10485760 becomes TEXT in PostgreSQL instead of being
// refused. NUMERIC precision runs from 1 to 1000, and the scale may not exceed the precision.
// Lowercase and spaced spellings come out normalised, and NUMERIC(10) gets scale 0.
TEST(SchemaTypes, EachModelTypeInBothDialects) {
  const TypeRow rows[] = {
      {"BIT", "SMALLINT", "SMALLINT"},
      {"CHAR(1)", "CHAR(1)", "CHAR(1)"},
      {"char(10485760)", "CHAR(10485760)", "CHAR(10485760)"},
      {"CHAR(10485761)", "CHAR(10485761)", "!"},
      {"CHAR(0)", "!", "!"},
      {"VARCHAR(1)", "VARCHAR(1)", "VARCHAR(1)"},
      {"varchar(8191)", "VARCHAR(8191)", "VARCHAR(8191)"},
      {"VARCHAR(10485760)", "VARCHAR(10485760)", "VARCHAR(10485760)"},
      {"VARCHAR(10485761)", "VARCHAR(10485761)", "TEXT"},
      {"VARCHAR(x)", "!", "!"},
      {"NUMERIC(12,2)", "NUMERIC(12,2)", "NUMERIC(12,2)"},
      {"NUMERIC(10, 2)", "NUMERIC(10,2)", "NUMERIC(10,2)"},
      {"NUMERIC(10)", "NUMERIC(10,0)", "NUMERIC(10,0)"},
      {"DECIMAL(4,4)", "NUMERIC(4,4)", "NUMERIC(4,4)"},
      {"NUMERIC(4,5)", "!", "!"},
      {"NUMERIC(1000,0)", "NUMERIC(1000,0)", "NUMERIC(1000,0)"},
      {"NUMERIC(1001,0)", "!", "!"},
      {"NUMERIC(0,0)", "!", "!"},
      {"INTEGER", "INTEGER", "INTEGER"},
      {"SMALLINT", "SMALLINT", "SMALLINT"},
      {"TINYINT", "TINYINT", "SMALLINT"},
      {"FLOAT", "FLOAT", "DOUBLE PRECISION"},
      {"REAL", "REAL", "REAL"},
      {"DOUBLE PRECISION", "DOUBLE PRECISION", "DOUBLE PRECISION"},
      {"DATE", "DATE", "DATE"},
      {"TIME", "TIME", "TIME"},
      {"TIMESTAMP", "TIMESTAMP", "TIMESTAMP"},
  };
  for (const TypeRow& row : rows) {
    SCOPED_TRACE(row.model);
    // Every spelling must parse, including the refused ones such as CHAR(0) and VARCHAR(x).
    // Refusal is MapSqlType's decision, so parsing and mapping are checked apart.
    const auto t = ParseSqlType(row.model);
    ASSERT_TRUE(t.has_value());
    // Each row is checked twice, once per dialect, by pairing the dialect with that row's expected
    // text.
    for (const auto& [dialect, expected] :
         {std::pair{SqlDialect::SQLite, row.sqlite}, std::pair{SqlDialect::PostgreSQL, row.postgres}}) {
      std::string error;
      const std::string mapped = MapSqlType(t->code, t->length, t->scale, dialect, &error);
      // A refusal must give both an empty type and a non-empty error text, so an empty result with
      // no explanation fails.
      if (std::string(expected) == "!") {
        EXPECT_EQ(mapped, "");
        EXPECT_FALSE(error.empty());
      } else {
        EXPECT_EQ(mapped, expected) << DialectName(dialect);
      }
    }
  }
}

// The rows pin cases that a bigger size alone would not decide. NUMERIC(8,2) to NUMERIC(9,1) gains
// precision but loses a decimal, so it is not widening. INTEGER to NUMERIC(10,0) widens, but
// INTEGER to NUMERIC(10,2) does not. DATE to TIMESTAMP widens, while TIME to TIMESTAMP does not.
TEST(SchemaTypes, WideningAndNarrowing) {
  const struct {
    const char *from, *to;
    bool widening;
  } rows[] = {
      {"VARCHAR(40)", "VARCHAR(60)", true},
      {"VARCHAR(60)", "VARCHAR(40)", false},
      {"CHAR(2)", "VARCHAR(2)", true},
      {"VARCHAR(2)", "CHAR(2)", false},
      {"VARCHAR(40)", "TEXT", true},
      {"TEXT", "VARCHAR(40)", false},
      {"SMALLINT", "INTEGER", true},
      {"INTEGER", "SMALLINT", false},
      {"TINYINT", "SMALLINT", true},
      {"INTEGER", "NUMERIC(10,0)", true},
      {"INTEGER", "NUMERIC(10,2)", false},
      {"NUMERIC(8,2)", "NUMERIC(12,3)", true},
      {"NUMERIC(8,2)", "NUMERIC(8,3)", false},
      {"NUMERIC(8,2)", "NUMERIC(9,1)", false},
      {"REAL", "DOUBLE PRECISION", true},
      {"DOUBLE PRECISION", "REAL", false},
      {"DATE", "TIMESTAMP", true},
      {"TIMESTAMP", "DATE", false},
      {"INTEGER", "VARCHAR(20)", false},
      {"TIME", "TIMESTAMP", false},
  };
  // The message names both types, so a failing row can be found from the output.
  for (const auto& r : rows) EXPECT_EQ(IsWidening(r.from, r.to), r.widening) << r.from << " -> " << r.to;
}

// The model covers each decision SchemaFromModel makes. Name is mandatory with flag E. Kind has a
// quoted default with a doubled quote, Stock a negative number and Since an expression. Total is
// calculated and PartName is a shadow. Holder's primattrname BinNo is only part of Bins'
// two-column key. The INDEX option has three items.
constexpr const char* kShop = R"yaml(name: shop
entities:
  - name: Parts
    attributes:
      - {name: PartNo, sqlType: INTEGER, key: true, mandatory: true}
      - {name: Name, sqlType: VARCHAR(30), mandatory: true, flags: "E"}
      - {name: Kind, sqlType: VARCHAR(4), mandatory: true, defaultValue: "'O''K'"}
      - {name: Stock, sqlType: INTEGER, defaultValue: "-5"}
      - {name: Since, sqlType: DATE, defaultValue: "CURDATE()"}
      - {name: Total, sqlType: "NUMERIC(8,2)", calculated: true, defaultValue: "0"}
      - {name: City, sqlType: VARCHAR(20)}
    relationships:
      - {name: Bins, withent: Bins, revname: Part, primaryentname: Parts, foreignentname: Bins, showOnForeignSide: true}
  - name: Bins
    attributes:
      - {name: PartNo, sqlType: INTEGER, key: true, mandatory: true, foreignrelname: Part, primattrname: PartNo}
      - {name: BinNo, sqlType: SMALLINT, key: true, mandatory: true}
      - {name: PartName, sqlType: VARCHAR(30), shadow: true, calculated: true, defaultValue: "Part:Name"}
      - {name: Holder, sqlType: INTEGER, foreignrelname: Holder, primattrname: BinNo}
    relationships:
      - {name: Part, withent: Parts, revname: Bins, primaryentname: Parts, foreignentname: Bins}
      - {name: Holder, withent: Bins, revname: Held, primaryentname: Bins, foreignentname: Bins}
      - {name: Held, withent: Bins, revname: Holder, primaryentname: Bins, foreignentname: Bins, showOnForeignSide: true}
options:
  - {name: "INDEX:Parts", value: "City, City+Name, PartNo"}
)yaml";

// Loads the YAML into a model inside a temporary directory, then builds the schema for the
// dialect, filling the caller's report. A failed load is only an expectation, so SchemaFromModel
// still runs. The yaml parameter lets a test pass an edited copy of kShop.
Schema ShopSchema(SqlDialect dialect, SchemaReport& report, const std::string& yaml = kShop) {
  test::TempDir dir;
  DataModel model;
  EXPECT_TRUE(test::LoadYamlModel(dir, yaml, model));
  return SchemaFromModel(model, dialect, report);
}

TEST(SchemaFromModel, WhatTheModelDecides) {
  SchemaReport report;
  const Schema s = ShopSchema(SqlDialect::PostgreSQL, report);
  EXPECT_TRUE(report.errors.empty());
  // The lookup is in lowercase for a table named Parts, so the test relies on FindTable matching
  // names regardless of case.
  const SchemaTable* parts = s.FindTable("parts");
  ASSERT_NE(parts, nullptr);
  // All seven attributes of Parts, the calculated Total included, become columns. Only the shadow
  // in Bins is dropped.
  ASSERT_EQ(parts->columns.size(), 7u);
  EXPECT_EQ(parts->primaryKey, std::vector<std::string>{"PartNo"});
  EXPECT_FALSE(parts->FindColumn("Name")->notNull);  // mandatory, but E allows empty
  EXPECT_TRUE(parts->FindColumn("Kind")->notNull);
  EXPECT_EQ(parts->FindColumn("Kind")->defaultValue, "'O''K'");
  EXPECT_EQ(parts->FindColumn("Stock")->defaultValue, "-5");
  EXPECT_EQ(parts->FindColumn("Since")->defaultValue, "");  // an expression stays the application's
  EXPECT_EQ(parts->FindColumn("Total")->defaultValue, "");  // calculated
  // Indexes: City, City+Name (City alone is its start: kept as the longer one? no: the first wins),
  // PartNo (the key's own index begins with it).
  ASSERT_EQ(parts->indexes.size(), 2u);
  // The indexes keep the order of the option's items.
  EXPECT_EQ(parts->indexes[0].columns, std::vector<std::string>{"City"});
  EXPECT_EQ(parts->indexes[1].columns, (std::vector<std::string>{"City", "Name"}));

  const SchemaTable* bins = s.FindTable("Bins");
  ASSERT_NE(bins, nullptr);
  EXPECT_EQ(bins->FindColumn("PartName"), nullptr);  // a shadow is no column
  EXPECT_EQ(bins->primaryKey, (std::vector<std::string>{"PartNo", "BinNo"}));
  ASSERT_EQ(bins->foreignKeys.size(), 1u);  // Holder refers to part of a key: no foreign key
  EXPECT_EQ(bins->foreignKeys[0].refTable, "Parts");
  EXPECT_TRUE(bins->indexes.empty());  // the key's index begins with PartNo
  // Exactly one note is made, and it is for Holder. None of the other decisions adds a note.
  ASSERT_EQ(report.notes.size(), 1u);
  EXPECT_NE(report.notes[0].find("Bins.Holder: no foreign key"), std::string::npos);

  // Besides the model's two entities, the schema carries these five application tables, seven
  // tables in all.
  for (const char* app : {"UserIds", "URIGHTS", "User_Preferences", "SEQNUM", "Company"})
    EXPECT_NE(s.FindTable(app), nullptr) << app;
}

TEST(SchemaFromModel, ScriptFormForTheScriptRunner) {
  for (SqlDialect d : {SqlDialect::SQLite, SqlDialect::PostgreSQL}) {
    SchemaReport report;
    const Schema s = ShopSchema(d, report);
    // The two heading lines become two "--" comment lines at the very top of the script.
    const std::string script = CreateScript(s, d, "line one\nline two");
    EXPECT_EQ(script, CreateScript(ShopSchema(d, report), d, "line one\nline two"));  // deterministic
    std::istringstream in(script);
    bool inStatement = false;
    int statements = 0;
    for (std::string line; std::getline(in, line);) {
      // No line may be empty or longer than 1023 characters, and comment lines may appear only
      // between statements.
      ASSERT_FALSE(line.empty());
      ASSERT_LE(line.size(), 1023u);
      if (line.rfind("--", 0) == 0) {
        EXPECT_FALSE(inStatement) << line;
        continue;
      }
      // Lines are joined without a separator: a continuation begins with blanks (or closes).
      if (inStatement)
        EXPECT_TRUE(line[0] == ' ' || line == ");") << line;
      else
        EXPECT_NE(line[0], ' ') << line;
      // A statement ends at the first line that ends in ';'. Every earlier line of that statement
      // must therefore not end in ';'.
      inStatement = line.back() != ';';
      if (!inStatement) ++statements;
    }
    EXPECT_FALSE(inStatement);
    // SQLite gives 7 table statements plus the two Parts indexes, 9 in all. PostgreSQL adds one
    // separate foreign key statement, 10 in all.
    EXPECT_EQ(statements, d == SqlDialect::SQLite ? 7 + 2 : 7 + 1 + 2);  // tables, (foreign key), indexes
    // The heading is followed directly by CREATE TABLE Parts, so the first entity's table comes
    // first.
    EXPECT_EQ(script.rfind("-- line one\n-- line two\nCREATE TABLE Parts (\n", 0), 0u) << script;
  }
}

TEST(SchemaFromModel, NamesTheEngineCannotWriteAreRefused) {
  std::string yaml = kShop;
  // The 10 characters "name: City" become "name: Order", and "name: Stock" (11 characters) becomes
  // a name with a blank. The INDEX option still names City, so its City and City+Name items each
  // give an error.
  yaml.replace(yaml.find("name: City"), 10, "name: Order");
  yaml.replace(yaml.find("name: Stock"), 11, "name: \"In Stock\"");
  SchemaReport report;
  ShopSchema(SqlDialect::SQLite, report, yaml);
  ASSERT_EQ(report.errors.size(), 4u) << ::testing::PrintToString(report.errors);  // two names, two index items
  // The errors follow the attribute order: Stock comes before City. The index items come after
  // them.
  EXPECT_NE(report.errors[0].find("Parts.In Stock"), std::string::npos);
  EXPECT_NE(report.errors[1].find("Parts.Order"), std::string::npos);
  EXPECT_NE(report.errors[2].find("INDEX:Parts: 'City'"), std::string::npos);
}

// Each case edits one copy of the base schema and must produce exactly one change of the given
// kind, with the given data-loss mark.
TEST(SchemaDifferences, DataLossIsMarked) {
  SchemaReport report;
  const Schema base = ShopSchema(SqlDialect::SQLite, report);
  struct Case {
    const char* name;
    void (*change)(Schema&);
    ChangeKind kind;
    bool loss;
  } cases[] = {
      {"new table",
       [](Schema& s) {
         s.tables.push_back(SchemaTable{"Extra", {{"Id", "INTEGER", true, ""}}, {"Id"}, {}, {}, false});
       },
       ChangeKind::AddTable, false},
      {"dropped table", [](Schema& s) { s.tables.erase(s.tables.begin() + 1); }, ChangeKind::DropTable, true},
      {"new column",
       [](Schema& s) {
         s.tables[0].columns.push_back({"Extra", "INTEGER", false, ""});
       },
       ChangeKind::AddColumn, false},
      {"dropped column", [](Schema& s) { s.tables[0].columns.pop_back(); }, ChangeKind::DropColumn, true},
      {"widened", [](Schema& s) { s.tables[0].columns[1].type = "VARCHAR(31)"; }, ChangeKind::WidenType, false},
      {"narrowed", [](Schema& s) { s.tables[0].columns[1].type = "VARCHAR(29)"; }, ChangeKind::ChangeType, true},
      {"changed kind", [](Schema& s) { s.tables[0].columns[3].type = "VARCHAR(29)"; }, ChangeKind::ChangeType, true},
      {"key", [](Schema& s) { s.tables[1].primaryKey.pop_back(); }, ChangeKind::ChangeKey, true},
      {"not null", [](Schema& s) { s.tables[0].columns[6].notNull = true; }, ChangeKind::SetNotNull, false},
      {"foreign key", [](Schema& s) { s.tables[1].foreignKeys.clear(); }, ChangeKind::DropForeignKey, false},
      {"index", [](Schema& s) { s.tables[0].indexes.pop_back(); }, ChangeKind::DropIndex, false},
  };
  for (const Case& c : cases) {
    Schema changed = base;
    c.change(changed);
    const std::vector<SchemaChange> d = SchemaDifferences(base, changed);
    ASSERT_EQ(d.size(), 1u) << c.name;
    EXPECT_EQ(d[0].kind, c.kind) << c.name;
    EXPECT_EQ(d[0].dataLoss, c.loss) << c.name;
  }
  // Identical schemas give no change at all and an empty migration script.
  EXPECT_TRUE(SchemaDifferences(base, base).empty());
  EXPECT_EQ(MigrationScript(base, base, SqlDialect::SQLite), "");
}

// The example's creation script is the generator's output: a change of the model that is not
// carried into examples/orders/varo.sql fails here (regenerate it with varo-model sql).
TEST(SchemaExample, CheckedInScriptEqualsTheGenerator) {
  // The file is read in binary so that line endings compare byte for byte. A file that cannot be
  // opened gives empty text, and the comparison then fails.
  auto read = [](const std::string& name) {
    std::ifstream in(std::string(VARO_SOURCE_DIR "/examples/orders/") + name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  };
  test::TempDir dir;
  DataModel model;
  ASSERT_TRUE(test::LoadYamlModel(dir, read("model.yaml"), model));
  SchemaReport report;
  const Schema s = SchemaFromModel(model, SqlDialect::SQLite, report);
  EXPECT_TRUE(report.errors.empty());
  // The heading comes from GeneratedScriptHeading, so the heading of the checked-in file must
  // match the generator too.
  EXPECT_EQ(read("varo.sql"),
            CreateScript(s, SqlDialect::SQLite, GeneratedScriptHeading(model.name, SqlDialect::SQLite)));
}

}  // namespace
}  // namespace varo
