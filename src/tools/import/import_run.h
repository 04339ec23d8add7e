// The processing of an import: every line of the input file becomes a record of the destination
// entity, inserted when its key is new and updated when a record with that key exists (reloaded,
// given the line's values again, then stored), through the
// record engine (defaults, validations, related-record checks and parent recalculation included).
//
// Lines run in transactions of a few hundred lines on one connection, each line inside a savepoint:
// a line that fails is rolled back alone and listed while the others are committed. Before the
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

// Runs the import of `t`. A relative input file name is taken from `folder` (the application
// folder; empty: the current directory). Needs the process's database environment.
ImportTotals RunImport(const ImportTemplate& t, const std::string& folder, const ImportObserver& observer);

// The destination entity of a template: the entity whose title is OutputTable (letter case
// ignored), else the one of that name; nullptr when there is none.
struct Entity;
Entity* FindImportEntity(const std::string& outputTable);

// A relative path taken from `folder`.
std::string ResolveImportPath(const std::string& folder, const std::string& path);

}  // namespace varo
