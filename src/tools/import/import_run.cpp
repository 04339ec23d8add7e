// The import's processing loop (see import_run.h).
//
// Contents: destination and paths · the line's record · batches and savepoints · the loop.
#include "tools/import/import_run.h"

#include <cstdio>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "config/connection_settings.h"
#include "db/connection.h"
#include "db/environment.h"
#include "db/statement.h"
#include "model/model.h"
#include "records/record.h"
#include "records/record_error.h"
#include "records/store_batch.h"
#include "db/work_connection.h"
#include "sys/text_compare.h"
#include "tools/import/import_convert.h"
#include "tools/import/line_split.h"

namespace varo {

// ---------------------------------------------------------------- destination and paths

Entity* FindImportEntity(const std::string& outputTable) {
  DataModel& model = GlobalModel();
  for (Entity& e : model.entities) {
    if (sys::EqualsNoCase(e.title, outputTable)) return &e;
  }
  for (Entity& e : model.entities) {
    if (sys::EqualsNoCase(e.name, outputTable)) return &e;
  }
  return nullptr;
}

std::string ResolveImportPath(const std::string& folder, const std::string& path) {
  if (path.empty() || path.front() == '/' || folder.empty()) return path;
  return folder.back() == '/' ? folder + path : folder + "/" + path;
}

namespace {
long g_batchLines = kImportBatchLines;
bool g_lineByLine = false;
}  // namespace

void SetImportBatchLines(long lines) { g_batchLines = lines < 1 ? kImportBatchLines : lines; }
long ImportBatchLines() { return g_batchLines; }
void SetImportLineByLine(bool on) { g_lineByLine = on; }

namespace {

std::string Format(const char* format, long a, long b = 0, long c = 0) {
  char text[160];
  std::snprintf(text, sizeof text, format, a, b, c);
  return text;
}

// ---------------------------------------------------------------- the line's record

// Which attribute each column and each fixed value feeds, found once for the whole file.
struct Plan {
  Entity* entity = nullptr;
  std::vector<const Attribute*> columns;  // per mapping; nullptr: the column feeds nothing
  std::vector<std::pair<const Attribute*, std::string>> fixed;
};

const Attribute* AttributeByLabel(const Entity& e, const std::string& label) {
  if (label.empty() || label == kNoTarget) return nullptr;
  for (const Attribute& a : e.attributes) {
    if (sys::EqualsNoCase(a.label, label)) return &a;
  }
  return nullptr;
}

Plan MakePlan(const ImportTemplate& t, Entity& e) {
  Plan plan;
  plan.entity = &e;
  for (const ImportFieldMapping& m : t.mappings) plan.columns.push_back(AttributeByLabel(e, m.mappedTo));
  for (const ImportFieldValue& v : t.values) {
    if (v.value.empty()) continue;
    if (const Attribute* a = AttributeByLabel(e, v.name)) plan.fixed.emplace_back(a, v.value);
  }
  return plan;
}

class LineRecord {
 public:
  explicit LineRecord(const Plan& plan) : plan_(plan), record_(*plan.entity) {}

  // Sets the line's fields and then the fixed values; false (with `problem`) when a text cannot
  // be converted.
  bool Apply(const std::vector<std::string>& fields, std::string& problem) {
    const size_t n = std::min(fields.size(), plan_.columns.size());
    for (size_t i = 0; i < n; ++i) {
      if (plan_.columns[i] && !Set(*plan_.columns[i], fields[i], problem)) return false;
    }
    for (const auto& [attribute, value] : plan_.fixed) {
      if (!Set(*attribute, value, problem)) return false;
    }
    return true;
  }

  enum class Outcome { Inserted, Updated, Failed };

  // Inserts the line's record, or updates the stored one when its key exists. The insert asks
  // whether the key exists before anything else, so trying it first costs no extra query for the
  // new records that make up most imports.
  Outcome Store(const std::vector<std::string>& fields, bool checkRelated, std::string& problem) {
    record_.Clear();
    if (!Apply(fields, problem)) return Outcome::Failed;
    if (record_.Insert(checkRelated)) return Outcome::Inserted;
    if (record_.ErrorCode() != recerr::kAlreadyExists) return Fail(problem);
    if (!record_.Reload()) return Fail(problem);
    if (!Apply(fields, problem)) return Outcome::Failed;
    return record_.Update(false, checkRelated) ? Outcome::Updated : Fail(problem);
  }

 private:
  bool Set(const Attribute& a, const std::string& text, std::string& problem) {
    if (!ConvertImportText(a, text, converted_, problem)) return false;
    record_.SetNewValue(plan_.entity->AttributeIndex(&a), converted_);
    return true;
  }
  Outcome Fail(std::string& problem) {
    problem = RecordErrorText().text();
    if (problem.empty()) problem = "Database Record Error";
    return Outcome::Failed;
  }

  const Plan& plan_;
  TDBRecord record_;
  std::string converted_;
};

// ---------------------------------------------------------------- batches and savepoints

// The import's own connection: a transaction of a few hundred lines, a savepoint per line.
class Batches {
 public:
  // `table`: the destination, whose write lock a SQLite transaction takes as it begins.
  bool Open(std::string& problem, const std::string& table) {
    table_ = table;
    if (!TheEnvironment) {
      problem = "No database connection.";
      return false;
    }
    // Each line has its own savepoint, so the driver need not add one per statement.
    connection_ = OpenSavepointingConnection(*TheEnvironment, GlobalConnectionSettings().databaseName);
    if (!SqlSucceeded(*connection_)) {
      problem = std::string("Could not connect to the database: ") + connection_->Message();
      return false;
    }
    statement_ = std::make_unique<TSqlStatement>(*connection_);
    return true;
  }
  TSqlConnection& Connection() { return *connection_; }

  // Careful (the default): a savepoint around every line, so that a failing line is undone alone.
  // Otherwise lines run without one (two round trips less a line on PostgreSQL), and a line that
  // fails has the caller roll the transaction back and run its lines again carefully.
  void SetCareful(bool on) { careful_ = on; }
  bool Careful() const { return careful_; }

  // Starts the line: a transaction when none is open, then the line's savepoint.
  bool BeginLine(std::string& problem) {
    if (!open_) {
      if (!SqlSucceeded(connection_->StartTransaction())) return Problem(problem, connection_.get());
      open_ = true;
      // On SQLite a transaction whose first statement reads cannot turn into a writer once another
      // connection wrote meanwhile: its first write fails at once instead of waiting for the lock
      // (every line of the batch was lost under a short lock). A write that changes nothing takes
      // the write lock first, waiting for it up to the connection's busy time-out.
      if (connection_->GetDialect() == Dialect::SQLite) {
        // A delete that finds no row answers odbc::kNoData.
        const int32_t rc = statement_->ExecDirect("DELETE FROM " + table_ + " WHERE 1 = 0");
        if (rc != odbc::kNoData && !SqlSucceeded(rc)) return Problem(problem, statement_.get());
      }
    }
    return !careful_ || Exec("SAVEPOINT varo_import_line", problem);
  }
  // Keeps the line's work (true) or undoes it (false). The savepoint is released either way:
  // savepoints left open nest, and every write then pays for each level (measured: batches ran
  // twice as long).
  bool EndLine(bool keep, std::string& problem) {
    if (!careful_) return true;
    if (!keep && !Exec("ROLLBACK TO SAVEPOINT varo_import_line", problem)) return false;
    return Exec("RELEASE SAVEPOINT varo_import_line", problem);
  }
  // Commits the open transaction, if any.
  bool Commit(std::string& problem) {
    if (!open_) return true;
    open_ = false;
    if (SqlSucceeded(connection_->Commit())) return true;
    Problem(problem, connection_.get());
    (void)connection_->Rollback();  // the failed commit is the problem reported
    return false;
  }
  bool InTransaction() const { return open_; }
  // Undoes the open transaction, if any.
  void Rollback() {
    if (!open_) return;
    open_ = false;
    (void)connection_->Rollback();  // undoing is all that is left to do; a failure leaves nothing committed
  }
  // Runs `work` inside a savepoint of its own, undone when it fails (a parent's recalculation).
  void Guarded(const std::function<bool()>& work) {
    std::string ignored;
    if (!Exec("SAVEPOINT varo_import_parent", ignored)) return;
    if (!work()) Exec("ROLLBACK TO SAVEPOINT varo_import_parent", ignored);
    Exec("RELEASE SAVEPOINT varo_import_parent", ignored);
  }

  ~Batches() {
    if (open_ && connection_) (void)connection_->Rollback();  // see Rollback()
    statement_.reset();                                       // before its connection
  }

 private:
  bool Exec(const char* sql, std::string& problem) {
    if (SqlSucceeded(statement_->ExecDirect(sql))) return true;
    return Problem(problem, statement_.get());
  }
  static bool Problem(std::string& problem, const TSqlHandle* source) {
    problem = std::string("SQL execution error: ") + source->Message();
    return false;
  }

  std::unique_ptr<TSqlConnection> connection_;
  std::unique_ptr<TSqlStatement> statement_;
  std::string table_;
  bool open_ = false;
  bool careful_ = true;
};

}  // namespace

// ---------------------------------------------------------------- the loop

ImportTotals RunImport(const ImportTemplate& t, const std::string& folder, const ImportObserver& o) {
  ImportTotals totals;
  auto list = [&](const std::string& text) {
    if (o.addLine) o.addLine(text);
  };
  auto progress = [&](long n, bool final) {
    if (o.setProgress) o.setProgress(Format("%ld lines processed...", n), final);
  };
  if (t.name.empty()) {
    list("No template has been loaded.");
    return totals;
  }
  list("Processing template " + t.name + "...");
  list("");
  const std::string input = ResolveImportPath(folder, t.inputFilename);
  LineReader reader;
  if (t.inputFilename.empty() || !reader.Open(input)) {
    list("Could not open input file " + t.inputFilename + ".");
    return totals;
  }
  Entity* entity = FindImportEntity(t.outputTable);
  if (!entity) {
    list("The destination table " + t.outputTable + " is not in the data model.");
    return totals;
  }
  std::string problem;
  Batches batches;
  if (!batches.Open(problem, entity->name)) {
    list(problem);
    return totals;
  }
  totals.started = true;

  std::string line;
  long lineNumber = 0;  // of the line last read, from 1 in the file
  if (t.fieldNames && reader.Next(line)) ++lineNumber;
  for (int i = 0; i < t.skipRows && reader.Next(line); ++i) ++lineNumber;

  const Plan plan = MakePlan(t, *entity);
  LineRecord record(plan);
  std::vector<std::string> fields;
  long batchLines = 0, batchInserted = 0, batchUpdated = 0;
  long batchFirstLine = 0, batchLastLine = 0;  // the file's line numbers of the open batch
  // The stores of a batch check a related record once and recalculate each parent they touch
  // once, before the commit (records/store_batch.h).
  std::unique_ptr<StoreBatch> storeBatch;
  if (!g_lineByLine) {
    storeBatch = std::make_unique<StoreBatch>();
    storeBatch->SetGuard([&](const std::function<bool()>& work) { batches.Guarded(work); });
  }
  // A batch runs without a savepoint a line until a line fails; it is then rolled back and its
  // lines run again, each in its savepoint, so that only the failing ones are left out. The lines
  // of the open batch are kept for that; a batch that needed it is followed by a careful one.
  std::vector<std::pair<long, std::string>> batchText;
  bool batchRedone = false;
  batches.SetCareful(g_lineByLine);
  auto commit = [&]() {
    if (storeBatch && batches.InTransaction()) {
      TransactionScope scope(batches.Connection());
      StoreBatchScope inForce(storeBatch.get());
      storeBatch->RecalculateParents();
    }
    const bool committed = batches.Commit(problem);
    if (storeBatch) storeBatch->Forget();  // a new transaction asks again
    batchText.clear();
    batches.SetCareful(g_lineByLine || batchRedone);
    batchRedone = false;
    if (committed) {
      batchLines = batchInserted = batchUpdated = 0;
      return true;
    }
    // Nothing of the batch was stored.
    list(Format("Lines %ld to %ld: ", batchFirstLine, batchLastLine) + problem);
    totals.inserted -= batchInserted;
    totals.updated -= batchUpdated;
    totals.failed += batchInserted + batchUpdated;
    batchLines = batchInserted = batchUpdated = 0;
    return false;
  };
  // Stores one line; false (listed) when the connection takes no more lines.
  auto storeLine = [&](const std::vector<std::string>& lineFields, long number, LineRecord::Outcome& outcome) {
    outcome = LineRecord::Outcome::Failed;
    if (!batches.InTransaction()) batchFirstLine = number;
    if (!batches.BeginLine(problem)) {
      list(Format("Line %ld: ", number) + problem);
      totals.stopped = true;
      return false;  // the connection is unusable: stop rather than list every line
    }
    {
      TransactionScope scope(batches.Connection());
      StoreBatchScope inForce(storeBatch.get());
      if (storeBatch) storeBatch->LineBegins();
      outcome = record.Store(lineFields, t.validateRelatedRecords, problem);
    }
    const bool stored = outcome != LineRecord::Outcome::Failed;
    std::string endProblem;
    const bool ended = batches.EndLine(stored, endProblem);
    if (storeBatch) {
      if (stored) {
        storeBatch->LineEnds();
      } else {
        storeBatch->LineUndone();
      }
    }
    if (!ended) {
      list(Format("Line %ld: ", number) + endProblem);
      totals.stopped = true;
      return false;
    }
    return true;
  };
  auto count = [&](LineRecord::Outcome outcome, long number) {
    if (outcome == LineRecord::Outcome::Inserted) {
      ++totals.inserted;
      ++batchInserted;
    } else if (outcome == LineRecord::Outcome::Updated) {
      ++totals.updated;
      ++batchUpdated;
    } else {
      ++totals.failed;
      list(Format("Line %ld: ", number) + problem);
    }
  };

  std::vector<std::string> again;
  while (reader.Next(line)) {
    ++lineNumber;
    if (line.empty()) continue;  // a blank line (often the last) holds no record
    if (o.inputPending && batches.InTransaction() && o.inputPending()) commit();
    if (o.pump) o.pump();
    SplitLine(line, t.fieldSeparator, t.stripQuotes, fields);
    LineRecord::Outcome outcome = LineRecord::Outcome::Failed;
    if (!storeLine(fields, lineNumber, outcome)) break;
    if (outcome == LineRecord::Outcome::Failed && !batches.Careful()) {
      // Undone with the batch; its lines run again carefully, this one last.
      batches.Rollback();
      if (storeBatch) storeBatch->Forget();
      totals.inserted -= batchInserted;
      totals.updated -= batchUpdated;
      batchInserted = batchUpdated = 0;
      batches.SetCareful(true);
      batchRedone = true;
      bool stopped = false;
      for (const auto& [number, text] : batchText) {
        SplitLine(text, t.fieldSeparator, t.stripQuotes, again);
        LineRecord::Outcome redone = LineRecord::Outcome::Failed;
        if (!storeLine(again, number, redone)) {
          stopped = true;
          break;
        }
        count(redone, number);
      }
      if (stopped || !storeLine(fields, lineNumber, outcome)) break;
    }
    count(outcome, lineNumber);
    if (!batches.Careful()) batchText.emplace_back(lineNumber, line);
    if (totals.lines % 100 == 0) progress(totals.lines, false);
    ++totals.lines;
    batchLastLine = lineNumber;
    if (++batchLines >= g_batchLines) commit();
    if (o.cancelRequested && o.cancelRequested()) {
      totals.cancelled = true;
      break;
    }
  }
  commit();
  if (totals.cancelled) list(Format("Import cancelled after %ld lines.", totals.lines));
  progress(totals.lines, true);
  list(Format("%ld lines processed, %ld records inserted, %ld records updated.", totals.lines, totals.inserted,
              totals.updated));
  return totals;
}

}  // namespace varo
