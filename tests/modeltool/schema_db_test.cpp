// The generated schema on real databases (SQLite, and PostgreSQL when VARO_TEST_PG is set): the
// example's tables created from `varo-model sql` through the application's own script runner carry
// the record engine's store, find and cascade paths; a table of model changes migrated on a
// filled database ends equal (through the catalogue) to a database created from the new model,
// with every row; a migration that cannot keep every row leaves the database as it was; the
// commands list data-loss changes with row counts and refuse them without --allow-data-loss.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

#include "app/script_runner.h"
#include "config/connection_settings.h"
#include "config/settings.h"
#include "db/connection.h"
#include "db/environment.h"
#include "db/statement.h"
#include "model/schema_diff.h"
#include "model/schema_sql.h"
#include "modeltool/schema_catalog.h"
#include "modeltool/schema_commands.h"
#include "records/record.h"
#include "records/record_list.h"
#include "support/backend_suite.h"
#include "support/global_model.h"
#include "support/model_yaml.h"
#include "support/temp_dir.h"
#include "tools/import/import_run.h"
#include "tools/import/import_template.h"

namespace varo::testing {
namespace {

// VARO_TEST_BACKEND is fixed at build time. "postgres" selects the PostgreSQL dialect; any other
// value selects SQLite.
bool OnPostgres() { return std::string(VARO_TEST_BACKEND) == "postgres"; }
SqlDialect TestDialect() { return OnPostgres() ? SqlDialect::PostgreSQL : SqlDialect::SQLite; }

// One empty database of the backend: a SQLite file of its own, or a PostgreSQL schema of its own
// (the connection's search path), so that parallel runs never meet.
class TestDatabase {
 public:
  // On PostgreSQL the schema name joins the process id and the tag, so that two databases in one
  // test get different names. A leftover schema of that name is dropped before the new one is
  // created. On SQLite the tag becomes the database name inside the temporary directory.
  TestDatabase(const test::TempDir& dir, const std::string& tag) {
    if (OnPostgres()) {
      // SchemaDbTest::SetUp skips the test when this variable is unset, so a test body reaches
      // this point only with it set.
      const char* pg = std::getenv("VARO_TEST_PG");
      admin_ = pg;
      schema_ = "varo_schema_" + std::to_string(::getpid()) + "_" + tag;
      AdminExec("DROP SCHEMA IF EXISTS " + schema_ + " CASCADE");
      AdminExec("CREATE SCHEMA " + schema_);
      // Setting the search path sends unqualified table names to this schema.
      connectionString = admin_ + ";ConnSettings={SET search_path TO " + schema_ + "}";
    } else {
      ConnectionSettings settings;
      settings.databaseName = tag;
      connectionString = DriverConnectionString(settings, dir.path());
    }
    env = std::make_unique<TSqlEnvironment>();
    conn = std::make_unique<TSqlConnection>(*env);
    // A failed connection is reported, but the object is still built with ok false, so each caller
    // asserts ok.
    ok = SqlSucceeded(conn->ConnectDriver(connectionString, 1));
    if (!ok) ADD_FAILURE() << conn->Message();
  }
  // The connection is closed before its environment. The global TheEnvironment is cleared only if
  // it still points at this environment, so nothing is left pointing at a freed one. The
  // PostgreSQL schema is then dropped through a separate admin connection.
  ~TestDatabase() {
    conn.reset();
    if (TheEnvironment == env.get()) TheEnvironment = nullptr;
    env.reset();
    if (!schema_.empty()) AdminExec("DROP SCHEMA IF EXISTS " + schema_ + " CASCADE");
  }

  // Runs a script through the application's script runner; the failing statements with their
  // errors go to `failures`.
  // Runs a script; every failed statement (and a script that could not be opened) goes into
  // `failures`, which the caller checks.
  ScriptRunResult Run(const test::TempDir& dir, const std::string& script, std::vector<std::string>* failures) {
    // The call passes no connection, so TheEnvironment is pointed at this database before each
    // run.
    TheEnvironment = env.get();
    // The script always goes to script.sql in the given directory, so each run overwrites the
    // previous file.
    const std::string file = dir.Write("script.sql", script);
    ScriptRunResult r =
        RunScriptFile(0, file, "", [failures](const std::string& statement, bool good, const std::string& error) {
          if (!good && failures) failures->push_back(statement + " => " + error);
        });
    if (!r.opened && failures) failures->push_back("the script " + file + " could not be opened");
    return r;
  }
  // Returns the first column of the first row as text. An error, an empty result or a failed read
  // gives a bracketed marker instead, so a comparison fails and shows what happened.
  std::string Scalar(const std::string& sql) {
    TSqlStatement st(*conn);
    if (!SqlSucceeded(st.ExecDirect(sql))) return std::string("<error ") + st.Message() + ">";
    if (st.Fetch() == varo::odbc::kNoData) return "<no row>";
    std::string out;
    if (!SqlSucceeded(st.ReadText(0, out))) out = std::string("<read: ") + st.Message() + ">";
    st.CloseCursor();
    return out;
  }
  void Exec(const std::string& sql) {
    TSqlStatement st(*conn);
    EXPECT_TRUE(SqlSucceeded(st.ExecDirect(sql))) << sql << ": " << st.Message();
  }
  // Reads the live tables back as a Schema, so they can be compared with a generated schema or
  // with another database.
  Schema Catalogue() {
    Schema s;
    std::string error;
    EXPECT_TRUE(ReadCatalogue(*conn, TestDialect(), s, &error)) << error;
    return s;
  }

  bool ok = false;
  std::string connectionString;
  std::unique_ptr<TSqlEnvironment> env;
  std::unique_ptr<TSqlConnection> conn;

 private:
  // Each call opens its own admin connection. A failed connection returns silently, and only a
  // failed statement is reported.
  void AdminExec(const std::string& sql) {
    TSqlEnvironment e;
    TSqlConnection c(e);
    if (!SqlSucceeded(c.ConnectDriver(admin_, 1))) return;
    TSqlStatement st(c);
    if (!SqlSucceeded(st.ExecDirect(sql))) ADD_FAILURE() << sql << ": " << st.Message();
  }
  std::string admin_, schema_;
};

// Lists one line per change, ignoring defaults; empty text means the two schemas agree.
std::string Differences(const Schema& a, const Schema& b) {
  std::string out;
  for (const SchemaChange& c : SchemaDifferences(a, b, CompareDefaults::No)) out += c.description + "\n";
  return out;
}

std::string ReadSource(const std::string& name) {
  std::ifstream in(std::string(VARO_SOURCE_DIR "/examples/orders/") + name);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class SchemaDbTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skipping here also stops the derived suites' SetUp, which checks IsSkipped.
    if (OnPostgres() && !std::getenv("VARO_TEST_PG")) GTEST_SKIP() << "VARO_TEST_PG is not set";
    ResetSettings();
  }
  void TearDown() override {
    TheEnvironment = nullptr;
    // Clears the global environment and the global model, so the next test does not see this
    // test's database or model.
    ResetModel(GlobalModel());
  }
  test::TempDir dir_;
};

// ---- the example on a database made from its generated script ----------------------------------

#define EXAMPLE_ON_GENERATED_SCHEMA_SUITE VARO_BACKEND_SUITE(ExampleOnGeneratedSchema)
class EXAMPLE_ON_GENERATED_SCHEMA_SUITE : public SchemaDbTest {
 protected:
  void SetUp() override {
    SchemaDbTest::SetUp();
    if (IsSkipped()) return;
    record_cache::Allocate(1024);
    test::LoadGlobalModel(dir_, ReadSource("model.yaml"));
    db_ = std::make_unique<TestDatabase>(dir_, "example");
    ASSERT_TRUE(db_->ok);
    SchemaReport report;
    // model_ is the expected schema, compared later with the database's catalogue.
    model_ = SchemaFromModel(GlobalModel(), TestDialect(), report);
    ASSERT_TRUE(report.errors.empty()) << report.errors.front();
    std::vector<std::string> failures;
    const ScriptRunResult r = db_->Run(dir_, CreateScript(model_, TestDialect(), "heading"), &failures);
    ASSERT_TRUE(r.opened);
    ASSERT_TRUE(failures.empty()) << failures.front();
    // The example's script must create more than 8 statements' worth of tables and indexes.
    ASSERT_GT(r.statements, 8);
    // TheEnvironment is left on the example database for the record engine calls the tests make.
    TheEnvironment = db_->env.get();
  }
  void TearDown() override {
    record_cache::Free();
    db_.reset();
    SchemaDbTest::TearDown();
  }
  // Inserts one record of the named entity through the record engine. A failure is an expectation
  // carrying the engine's error text, and the result is returned so callers can assert on it.
  bool Store(const std::string& entity, const std::vector<std::pair<std::string, std::string>>& values) {
    TDBRecord r(entity);
    for (const auto& [name, value] : values) r.SetNewValue(name, value);
    const bool ok = r.Insert(true);
    EXPECT_TRUE(ok) << entity << ": " << RecordErrorText().text();
    return ok;
  }
  std::unique_ptr<TestDatabase> db_;
  Schema model_;
};

TEST_F(EXAMPLE_ON_GENERATED_SCHEMA_SUITE, CatalogueMatchesTheModel) {
  // The application-table queries below return "0" only when every named column exists. A missing
  // column makes the statement fail, and the result becomes an "<error" marker.
  EXPECT_EQ(Differences(db_->Catalogue(), model_), "");
  // The application's own tables are the ones start-up, login, rights, preferences, sequence
  // numbers and the report heading read.
  EXPECT_EQ(db_->Scalar("SELECT COUNT(*) FROM UserIds WHERE User_Id = 'x' AND NPassword = 'y'"), "0");
  EXPECT_EQ(db_->Scalar("SELECT COUNT(*) FROM URIGHTS WHERE USER_ID = 'x' AND TABLE_NAME = 'y'"), "0");
  EXPECT_EQ(db_->Scalar("SELECT COUNT(*) FROM User_Preferences WHERE USER_ID = 'x' AND Pref_Name = 'y'"), "0");
  EXPECT_EQ(db_->Scalar("SELECT REPORT_BY,NAME,CONTACT,ADDRESS,SUBURB,STATE,POSTCODE,PHONE,FAX,EMAIL,SALES_TAX,ABN,"
                        "ACN,WEB_SITE FROM Company WHERE REPORT_BY = 'Yes'"),
            "<no row>");
}

TEST_F(EXAMPLE_ON_GENERATED_SCHEMA_SUITE, StoreFindAndCascade) {
  // Store: numbers from SEQNUM and from the order's line counter, parents recalculated.
  ASSERT_TRUE(Store("Customers", {{"Name", "Bakkerij"}, {"CustomerType", "R"}, {"Active", "1"}, {"City", "Delft"}}));
  ASSERT_TRUE(Store("Customers", {{"Name", "Groothandel"}, {"CustomerType", "W"}, {"Active", "1"}, {"City", "Ede"}}));
  // The two customers took numbers 1 and 2, so SEQNUM's next number is 3. Order 1 below refers to
  // customer 1.
  EXPECT_EQ(db_->Scalar("SELECT NEXTID FROM SEQNUM WHERE TABLENAME = 'Customers'"), "3");
  ASSERT_TRUE(Store("Products", {{"ProductCode", "FLOUR"}, {"Description", "Flour"}, {"UnitPrice", "18.50"}}));
  ASSERT_TRUE(Store("Orders", {{"CustomerNo", "1"}, {"OrderDate", "2024-02-12"}, {"Status", "N"}}));
  ASSERT_TRUE(Store("OrderLines", {{"OrderNo", "1"}, {"ProductCode", "FLOUR"}, {"Quantity", "4"}}));
  ASSERT_TRUE(Store("OrderLines", {{"OrderNo", "1"}, {"ProductCode", "FLOUR"}, {"Quantity", "2"}}));
  EXPECT_EQ(db_->Scalar("SELECT MAX(LineNo) FROM OrderLines WHERE OrderNo = 1"), "2");
  // Both lines are FLOUR at 18.50, so the total is (4 + 2) × 18.50 = 111.
  EXPECT_EQ(std::stod(db_->Scalar("SELECT Total FROM Orders WHERE OrderNo = 1")), 111.0);
  // A line for a product that does not exist is refused (by the engine's check before the
  // database's foreign key).
  {
    TDBRecord bad("OrderLines");
    bad.SetNewValue("OrderNo", "1");
    bad.SetNewValue("ProductCode", "NONE");
    bad.SetNewValue("Quantity", "1");
    // The product code NONE was never stored, so the insert must fail.
    EXPECT_FALSE(bad.Insert(true));
  }

  // Find by example.
  {
    TDBRecList list("Customers");
    TDBRecord example("Customers");
    example.SetNewValue("City", "Ede");
    ASSERT_TRUE(list.Find("Name", example)) << RecordErrorText().text();
    ASSERT_NE(list.RecordAt(0), nullptr);
    EXPECT_EQ(list.RecordAt(0)->Value("Name"), "Groothandel");
    // A null second record marks the end of the list: only one customer is in Ede.
    EXPECT_EQ(list.RecordAt(1), nullptr);
  }

  // Cascade: a customer's new number travels to its orders; deleting an order takes its lines.
  {
    TDBRecord c("Customers");
    c.SetValue("CustomerNo", "1");
    ASSERT_TRUE(c.Reload()) << RecordErrorText().text();
    c.SetNewValue("CustomerNo", "7");
    EXPECT_FALSE(c.Update(false, true));  // orders refer to it: refused without cascade
    EXPECT_NE(RecordErrorText().text().find("Related record"), std::string::npos) << RecordErrorText().text();
    // The refused update leaves customer 1 in place.
    EXPECT_EQ(db_->Scalar("SELECT COUNT(*) FROM Customers WHERE CustomerNo = 1"), "1");
    ASSERT_TRUE(c.Update(true, true)) << RecordErrorText().text();
    // With cascade allowed, the order now refers to customer 7 and customer 1 is gone.
    EXPECT_EQ(db_->Scalar("SELECT COUNT(*) FROM Orders WHERE CustomerNo = 7"), "1");
    EXPECT_EQ(db_->Scalar("SELECT COUNT(*) FROM Customers WHERE CustomerNo = 1"), "0");
  }
  {
    TDBRecord o("Orders");
    o.SetValue("OrderNo", "1");
    ASSERT_TRUE(o.Reload());
    EXPECT_FALSE(o.Delete(false));  // its lines refer to it
    EXPECT_EQ(db_->Scalar("SELECT COUNT(*) FROM OrderLines"), "2");
    // Deleting with cascade removes the order together with both its lines.
    ASSERT_TRUE(o.Delete(true)) << RecordErrorText().text();
    EXPECT_EQ(db_->Scalar("SELECT COUNT(*) FROM OrderLines"), "0");
    EXPECT_EQ(db_->Scalar("SELECT COUNT(*) FROM Orders"), "0");
  }
}

// Import: order lines read from a file into the example's sample rows (utables.sql), batched and
// line by line. A line left without a number takes the next one from its order's counter and its
// price from the product; a line with the number of a stored line updates it; the orders' totals
// and counters follow. A line of an unknown product or a quantity the validation refuses is listed
// with its line number while the others are stored.
TEST_F(EXAMPLE_ON_GENERATED_SCHEMA_SUITE, ImportOfOrderLines) {
  std::vector<std::string> failures;
  (void)db_->Run(dir_, ReadSource("utables.sql"), &failures);
  ASSERT_TRUE(failures.empty()) << failures.front();
  dir_.Write("lines.csv",
             "Order,Line,Product,Quantity\n"
             "5001,,FLOUR25,2\n"
             "5002,,YEAST1,10\n"
             "5001,,NOPE,1\n"
             "5001,,YEAST1,0\n"
             "5001,1,FLOUR25,5\n"
             "5001,,OVEN-M,1\n");
  // The template writes into "Order Line", reads field names from the first row, and has
  // ValidateRelatedRecords set to 1.
  std::string tpl =
      "<WizardTemplate>\nName=\"Order lines\"\nInputFilename=\"lines.csv\"\nOutputTable=\"Order Line\"\n"
      "FieldSeperator=,\nFieldNames=1\nValidateRelatedRecords=1\n";
  for (const char* column : {"Order No", "Line", "Product", "Quantity"})
    tpl += std::string("<WizardField>\nName=\"") + column + "\"\nMappedTo=\"" + column + "\"\n</WF>\n";
  dir_.Write("lines.tpl", tpl + "</WT>\n");
  ImportTemplate t;
  ASSERT_TRUE(ReadTemplateFile(dir_.File("lines.tpl"), t));

  // Both modes run on the same file. Before the line-by-line pass, the rows from the batched pass
  // are undone.
  for (const bool lineByLine : {false, true}) {
    SCOPED_TRACE(lineByLine ? "line by line" : "batched");
    if (lineByLine) {
      // Back to the sample rows.
      db_->Exec("DELETE FROM OrderLines WHERE LineNo > 2 OR (OrderNo = 5002 AND LineNo > 1)");
      db_->Exec("UPDATE OrderLines SET Quantity = 4, Amount = 74 WHERE OrderNo = 5001 AND LineNo = 1");
      db_->Exec("UPDATE Orders SET Total = 101, LastLineNo = 2 WHERE OrderNo = 5001");
      db_->Exec("UPDATE Orders SET Total = 4850, LastLineNo = 1 WHERE OrderNo = 5002");
    }
    SetImportLineByLine(lineByLine);
    std::vector<std::string> list;
    ImportObserver observer;
    observer.addLine = [&list](const std::string& text) { list.push_back(text); };
    TheEnvironment = db_->env.get();
    const ImportTotals totals = RunImport(t, dir_.path(), observer);
    // The mode is reset right after the run, so it does not carry into other tests.
    SetImportLineByLine(false);
    const std::string shown = ::testing::PrintToString(list);
    EXPECT_TRUE(totals.started) << shown;
    EXPECT_FALSE(totals.stopped) << shown;
    EXPECT_EQ(totals.inserted, 3) << shown;
    EXPECT_EQ(totals.updated, 1) << shown;
    EXPECT_EQ(totals.failed, 2) << shown;
    ASSERT_GE(list.size(), 4u) << shown;
    EXPECT_EQ(list[2].rfind("Line 4: No related record for relationship: ", 0), 0u) << shown;
    EXPECT_EQ(list[3].rfind("Line 5: Invalid value entered for field ", 0), 0u) << shown;

    // The three sample lines plus three inserted lines make six.
    EXPECT_EQ(db_->Scalar("SELECT COUNT(*) FROM OrderLines"), "6");
    EXPECT_EQ(db_->Scalar("SELECT ProductCode FROM OrderLines WHERE OrderNo = 5001 AND LineNo = 3"), "FLOUR25");
    EXPECT_EQ(db_->Scalar("SELECT ProductCode FROM OrderLines WHERE OrderNo = 5001 AND LineNo = 4"), "OVEN-M");
    EXPECT_EQ(std::stod(db_->Scalar("SELECT Amount FROM OrderLines WHERE OrderNo = 5001 AND LineNo = 1")), 92.5);
    EXPECT_EQ(std::stod(db_->Scalar("SELECT Amount FROM OrderLines WHERE OrderNo = 5002 AND LineNo = 2")), 42.5);
    EXPECT_EQ(std::stod(db_->Scalar("SELECT Total FROM Orders WHERE OrderNo = 5001")), 92.5 + 27.0 + 37.0 + 4850.0);
    EXPECT_EQ(std::stod(db_->Scalar("SELECT Total FROM Orders WHERE OrderNo = 5002")), 4892.5);
    EXPECT_EQ(db_->Scalar("SELECT LastLineNo FROM Orders WHERE OrderNo = 5001"), "4");
    EXPECT_EQ(db_->Scalar("SELECT LastLineNo FROM Orders WHERE OrderNo = 5002"), "2");
  }
}

// ---- migrations --------------------------------------------------------------------------------

// The model of the migration cases, with the knobs the cases turn.
struct ModelShape {
  // The default values describe the base model of the migration. Each case changes only some of
  // them, through With.
  std::string nameType = "VARCHAR(20)";
  std::string priceType = "NUMERIC(8,2)";
  bool note = true;  // Parts.Note
  std::string extraPartAttribute;
  bool shelves = false;  // a third entity
  bool binPartForeignKey = true;
  std::string partsIndex;       // option INDEX:Parts
  bool binKeyWithPart = false;  // Bins' key (BinNo, PartNo) instead of (BinNo)
  bool binKeyPartOnly = false;  // Bins' key (PartNo)
};

std::string Yaml(const ModelShape& m) {
  std::string y =
      "name: mig\nentities:\n  - name: Parts\n    attributes:\n"
      "      - {name: PartNo, sqlType: INTEGER, key: true, mandatory: true}\n"
      "      - {name: Name, sqlType: \"" +
      m.nameType +
      "\", mandatory: true}\n"
      "      - {name: Price, sqlType: \"" +
      m.priceType + "\"}\n";
  if (m.note) y += "      - {name: Note, sqlType: VARCHAR(40)}\n";
  if (!m.extraPartAttribute.empty()) y += "      - " + m.extraPartAttribute + "\n";
  y += "    relationships:\n"
       "      - {name: Bins, withent: Bins, revname: Part, primaryentname: Parts, foreignentname: Bins, "
       "showOnForeignSide: true}\n"
       "  - name: Bins\n    attributes:\n";
  // BinNo is part of Bins' key unless the key is PartNo alone. PartNo becomes a key column when
  // either key knob is set, and it carries the relationship only when binPartForeignKey is set.
  const bool binNoKey = !m.binKeyPartOnly;
  y += std::string("      - {name: BinNo, sqlType: INTEGER, mandatory: true") + (binNoKey ? ", key: true" : "") + "}\n";
  y += std::string("      - {name: PartNo, sqlType: INTEGER") +
       (m.binPartForeignKey ? ", foreignrelname: Part, primattrname: PartNo" : "") +
       (m.binKeyWithPart || m.binKeyPartOnly ? ", key: true, mandatory: true" : "") + "}\n";
  y += "    relationships:\n"
       "      - {name: Part, withent: Parts, revname: Bins, primaryentname: Parts, foreignentname: Bins}\n";
  if (m.shelves)
    y += "  - name: Shelves\n    attributes:\n"
         "      - {name: ShelfNo, sqlType: SMALLINT, key: true, mandatory: true}\n"
         "      - {name: Label, sqlType: CHAR(4)}\n";
  if (!m.partsIndex.empty()) y += "options:\n  - {name: \"INDEX:Parts\", value: \"" + m.partsIndex + "\"}\n";
  return y;
}

// Writes the YAML as a model file and loads it by path with LoadModel. Both the load and the
// schema errors are only expectations, so the schema is always returned.
Schema SchemaOfYaml(const test::TempDir& dir, const std::string& yaml, const std::string& file) {
  DataModel model;
  const std::string path = test::BuildModelFile(dir, yaml, file);
  EXPECT_TRUE(LoadModel(model, path.c_str()));
  SchemaReport report;
  Schema s = SchemaFromModel(model, TestDialect(), report);
  EXPECT_TRUE(report.errors.empty()) << (report.errors.empty() ? "" : report.errors.front());
  return s;
}

struct MigrationCase {
  const char* name;
  ModelShape before, after;
  bool dataLoss;
  const char* check;     // a query on the migrated database ...
  const char* expected;  // ... and its answer
};

// Starts from the default shape and applies one change. The captureless lambdas of the cases
// convert to this function pointer.
ModelShape With(void (*change)(ModelShape&)) {
  ModelShape m;
  change(m);
  return m;
}

// Each case gives a before and an after shape, whether any change must be marked as data loss, and
// a query with its answer after migration. Stock's default 5 on two parts sums to 10. The new NOT
// NULL Code leaves both rows with ''. Two bins hold part 2. "Nut" fits VARCHAR(10), so it survives
// although the narrowing is marked as loss.
const MigrationCase kCases[] = {
    {"add entity", {}, With([](ModelShape& m) { m.shelves = true; }), false, "SELECT COUNT(*) FROM Shelves", "0"},
    {"add column with default",
     {},
     With([](ModelShape& m) {
       m.extraPartAttribute = "{name: Stock, sqlType: INTEGER, mandatory: true, defaultValue: \"5\"}";
     }),
     false,
     "SELECT SUM(Stock) FROM Parts",
     "10"},
    {"add NOT NULL column without default",
     {},
     With([](ModelShape& m) { m.extraPartAttribute = "{name: Code, sqlType: VARCHAR(8), mandatory: true}"; }),
     false,
     "SELECT COUNT(*) FROM Parts WHERE Code = ''",
     "2"},
    {"widen VARCHAR",
     {},
     With([](ModelShape& m) { m.nameType = "VARCHAR(60)"; }),
     false,
     "SELECT Name FROM Parts WHERE PartNo = 1",
     "Bolt"},
    {"widen NUMERIC",
     {},
     With([](ModelShape& m) { m.priceType = "NUMERIC(12,3)"; }),
     false,
     "SELECT COUNT(*) FROM Parts",
     "2"},
    {"add relationship",
     With([](ModelShape& m) { m.binPartForeignKey = false; }),
     {},
     false,
     "SELECT COUNT(*) FROM Bins WHERE PartNo = 2",
     "2"},
    {"add index",
     {},
     With([](ModelShape& m) { m.partsIndex = "Name, Price+Name"; }),
     false,
     "SELECT COUNT(*) FROM Parts",
     "2"},
    {"drop index and relationship", With([](ModelShape& m) { m.partsIndex = "Name"; }),
     With([](ModelShape& m) { m.binPartForeignKey = false; }), false, "SELECT COUNT(*) FROM Bins", "3"},
    {"drop column", {}, With([](ModelShape& m) { m.note = false; }), true, "SELECT COUNT(*) FROM Parts", "2"},
    {"change a key", {}, With([](ModelShape& m) { m.binKeyWithPart = true; }), true, "SELECT COUNT(*) FROM Bins", "3"},
    {"narrow VARCHAR",
     {},
     With([](ModelShape& m) { m.nameType = "VARCHAR(10)"; }),
     true,
     "SELECT Name FROM Parts WHERE PartNo = 2",
     "Nut"},
};

#define MIGRATION_SUITE VARO_BACKEND_SUITE(Migration)
class MIGRATION_SUITE : public SchemaDbTest {
 protected:
  // Fills two parts and three bins with (BinNo, PartNo) pairs 10→1, 11→2 and 12→2. Note is written
  // only when the shape has it, and only for part 1.
  void Fill(TestDatabase& db, const ModelShape& m) {
    db.Exec(std::string("INSERT INTO Parts (PartNo, Name, Price") + (m.note ? ", Note" : "") +
            ") VALUES (1, 'Bolt', 1.50" + (m.note ? ", 'n1'" : "") + ")");
    db.Exec("INSERT INTO Parts (PartNo, Name, Price) VALUES (2, 'Nut', 0.20)");
    for (const char* row : {"10, 1", "11, 2", "12, 2"})
      db.Exec(std::string("INSERT INTO Bins (BinNo, PartNo) VALUES (") + row + ")");
  }
};

TEST_F(MIGRATION_SUITE, EachChangeEndsEqualToANewDatabaseWithEveryRow) {
  // n gives every case its own pair of database names, so the databases of different cases never
  // meet.
  int n = 0;
  for (const MigrationCase& c : kCases) {
    SCOPED_TRACE(c.name);
    ++n;
    const Schema before = SchemaOfYaml(dir_, Yaml(c.before), "old.dmd");
    const Schema after = SchemaOfYaml(dir_, Yaml(c.after), "new.dmd");
    bool loss = false;
    for (const SchemaChange& ch : SchemaDifferences(before, after)) loss = loss || ch.dataLoss;
    EXPECT_EQ(loss, c.dataLoss);

    TestDatabase migrated(dir_, "migrated" + std::to_string(n)), fresh(dir_, "fresh" + std::to_string(n));
    ASSERT_TRUE(migrated.ok && fresh.ok);
    std::vector<std::string> failures;
    (void)migrated.Run(dir_, CreateScript(before, TestDialect()), &failures);
    Fill(migrated, c.before);
    std::vector<std::string> notes;
    const std::string script = MigrationScript(before, after, TestDialect(), &notes);
    // Every case changes the model, so its migration script must have content.
    ASSERT_FALSE(script.empty());
    (void)migrated.Run(dir_, script, &failures);
    (void)fresh.Run(dir_, CreateScript(after, TestDialect()), &failures);
    EXPECT_TRUE(failures.empty()) << ::testing::PrintToString(failures) << "\n" << script;
    // Both sides are read back from real databases, defaults ignored, so the generated script and
    // the migration must build the same structure.
    EXPECT_EQ(Differences(migrated.Catalogue(), fresh.Catalogue()), "") << script;
    EXPECT_EQ(migrated.Scalar("SELECT COUNT(*) FROM Parts"), "2");
    EXPECT_EQ(migrated.Scalar("SELECT COUNT(*) FROM Bins"), "3");
    // Only the first three characters are compared, so 0.20 and the 0.200 of the widened
    // NUMERIC(12,3) both pass.
    EXPECT_EQ(migrated.Scalar("SELECT Price FROM Parts WHERE PartNo = 2").substr(0, 3), "0.2");
    EXPECT_EQ(migrated.Scalar(c.check), c.expected) << script;
  }
}

// A migration whose copy cannot keep every row (a new key that the rows repeat) fails as a whole:
// the database keeps its old tables and all their rows.
TEST_F(MIGRATION_SUITE, AKeyTheRowsRepeatRollsTheWholeMigrationBack) {
  // The new key PartNo alone is repeated by bins 11 and 12, so copying the rows must fail.
  // Widening Name and adding Shelves are in the same script and must be undone with it.
  const ModelShape old;
  const Schema before = SchemaOfYaml(dir_, Yaml(old), "old.dmd");
  const Schema after = SchemaOfYaml(dir_, Yaml(With([](ModelShape& m) {
                                      m.binKeyPartOnly = true;
                                      m.nameType = "VARCHAR(30)";
                                      m.shelves = true;
                                    })),
                                    "new.dmd");
  TestDatabase db(dir_, "rollback");
  ASSERT_TRUE(db.ok);
  std::vector<std::string> failures;
  (void)db.Run(dir_, CreateScript(before, TestDialect()), &failures);
  ASSERT_TRUE(failures.empty());
  Fill(db, old);
  // The catalogue is taken after the fill, before the migration, to compare against afterwards.
  const Schema original = db.Catalogue();
  const ScriptRunResult r = db.Run(dir_, MigrationScript(before, after, TestDialect()), &failures);
  // At least one statement fails, yet the catalogue, the row counts and part 1's Note are all as
  // before.
  EXPECT_GT(r.failures, 0);
  EXPECT_EQ(Differences(db.Catalogue(), original), "");
  EXPECT_EQ(db.Scalar("SELECT COUNT(*) FROM Bins"), "3");
  EXPECT_EQ(db.Scalar("SELECT COUNT(*) FROM Parts"), "2");
  EXPECT_EQ(db.Scalar("SELECT Note FROM Parts WHERE PartNo = 1"), "n1");
}

// The commands: migrate lists a data-loss change with the rows of its table and refuses it without
// --allow-data-loss; diff names the drift of a live database.
TEST_F(MIGRATION_SUITE, CommandsListDataLossWithRowsAndNameDrift) {
  const std::string oldFile = test::BuildModelFile(dir_, Yaml({}), "old.dmd");
  const std::string newFile = test::BuildModelFile(dir_, Yaml(With([](ModelShape& m) { m.note = false; })), "new.dmd");
  TestDatabase db(dir_, "commands");
  ASSERT_TRUE(db.ok);
  std::vector<std::string> failures;
  (void)db.Run(dir_, CreateScript(SchemaOfYaml(dir_, Yaml({}), "x.dmd"), TestDialect()), &failures);
  ASSERT_TRUE(failures.empty()) << ::testing::PrintToString(failures);
  Fill(db, ModelShape{});

  std::ostringstream out, err;
  // Without --allow-data-loss the command exits 1 and prints no script. err names the dropped
  // column with its table's 2 rows and says it was refused.
  EXPECT_EQ(ModelMigrateCommand({oldFile, newFile, "--connect", db.connectionString}, out, err), 1);
  EXPECT_EQ(out.str(), "");
  EXPECT_NE(err.str().find("data loss: drop column Parts.Note (table Parts: 2 rows)"), std::string::npos) << err.str();
  EXPECT_NE(err.str().find("refused"), std::string::npos);

  std::ostringstream out2, err2;
  const std::string script = dir_.File("alter_tables.sql");
  // With the flag and -o, the script goes to alter_tables.sql and the command exits 0. err still
  // lists the loss.
  EXPECT_EQ(ModelMigrateCommand({oldFile, newFile, "--connect", db.connectionString, "--allow-data-loss", "-o", script},
                                out2, err2),
            0)
      << err2.str();
  EXPECT_NE(err2.str().find("data loss: drop column Parts.Note"), std::string::npos);

  // Before the migration the database still has Note, which the new model lacks.
  std::ostringstream out3, err3;
  EXPECT_EQ(ModelDiffCommand({newFile, "--connect", db.connectionString}, out3, err3), 1) << err3.str();
  // Upper-casing makes the search independent of the case in which the diff prints table and
  // column names.
  EXPECT_NE(UpperAscii(out3.str()).find("COLUMN PARTS.NOTE IS NOT IN THE MODEL"), std::string::npos) << out3.str();
  // An extra column is added before the script runs, so the second diff has a new drift to find
  // while Note's drift has gone.
  db.Exec("ALTER TABLE Bins ADD COLUMN Extra INTEGER");
  std::ifstream in(script);
  std::stringstream text;
  text << in.rdbuf();
  (void)db.Run(dir_, text.str(), &failures);
  EXPECT_TRUE(failures.empty()) << ::testing::PrintToString(failures);
  std::ostringstream out4, err4;
  EXPECT_EQ(ModelDiffCommand({newFile, "--connect", db.connectionString}, out4, err4), 1);
  EXPECT_NE(UpperAscii(out4.str()).find("COLUMN BINS.EXTRA IS NOT IN THE MODEL"), std::string::npos) << out4.str();
  EXPECT_EQ(UpperAscii(out4.str()).find("PARTS.NOTE"), std::string::npos) << out4.str();
  db.Exec("ALTER TABLE Bins DROP COLUMN Extra");
  std::ostringstream out5, err5;
  // With Extra dropped, the database matches the new model and diff exits 0.
  EXPECT_EQ(ModelDiffCommand({newFile, "--connect", db.connectionString}, out5, err5), 0) << out5.str() << err5.str();
}

}  // namespace
}  // namespace varo::testing
