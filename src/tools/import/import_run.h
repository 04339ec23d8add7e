// The processing of an import: every line of the input file becomes a record of the destination
// entity, inserted when its key is new and updated when a record with that key exists (reloaded,
// given the line's values again, then stored), through the
// record engine (defaults, validations, related-record checks and parent recalculation included).
//
// Lines run in transactions of a few hundred lines on one connection. A batch runs without a
// savepoint a line until a line fails; it is then rolled back and its lines run again, each inside
// a savepoint: a line that fails is rolled back alone and listed while the others are committed. Within a
// batch, a related record is checked once and each parent whose totals the lines change is
// recalculated once, before the commit (and before any line reads it), as records/store_batch.h
// says; the stored records and totals are those of a run line by line. Before the
// observer's pump hands the thread to the rest of the interface while input is waiting, the open
// transaction is committed, so that another window's store never waits for a lock this loop holds.
//
// The window ("ImportWizard") and the batch subcommand both run this; they differ in the observer.
#pragma once

#include <functional>
#include <string>

#include "tools/import/import_template.h"

namespace varo {

struct ImportObserver {
  // Appends a line to the progress list.
  std::function<void(const std::string& text)> addLine;
  // Replaces the list's second line with the progress text ("%ld lines processed..."); `final` is
  // set for the last one, after every line.
  std::function<void(const std::string& text, bool final)> setProgress;
  // Optional: whether the interface has input waiting (the loop commits before pumping then).
  std::function<bool()> inputPending;
  // Optional: lets the interface handle waiting messages (once before every line).
  std::function<void()> pump;
  // Optional: true once the user asked to stop; the loop ends after the current line.
  std::function<bool()> cancelRequested;
};

struct ImportTotals {
  bool started = false;  // the template, the destination and the input file could be used
  bool cancelled = false;
  bool stopped = false;  // the database stopped taking lines; the lines after were not read
  long lines = 0;        // lines processed
  long inserted = 0;
  long updated = 0;
  long failed = 0;
};

// Lines per transaction (the benchmark compares sizes).
inline constexpr long kImportBatchLines = 250;
void SetImportBatchLines(long lines);  // below 1: the default
long ImportBatchLines();
// On: every line is stored as the record engine stores one record on its own (its related records
// checked and its parents recalculated with it), the reference a batched run must equal. Off (the
// default): a batch checks each related record once and recalculates each parent it touched once,
// before it commits, with the same outcome.
void SetImportLineByLine(bool on);

// Runs the import of `t`. A relative input file name is taken from `folder` (the application
// folder; empty: the current directory). Needs the process's database environment.
[[nodiscard]] ImportTotals RunImport(const ImportTemplate& t, const std::string& folder,
                                     const ImportObserver& observer);

// The destination entity of a template: the entity whose title is OutputTable (letter case
// ignored), else the one of that name; nullptr when there is none.
struct Entity;
Entity* FindImportEntity(const std::string& outputTable);

// A relative path taken from `folder`.
std::string ResolveImportPath(const std::string& folder, const std::string& path);

}  // namespace varo
