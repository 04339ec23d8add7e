// The readable model source (YAML): parsed into a DataModel and dumped from one (library
// varo_model_source, apart from the engine so that the engine does not need the YAML parser).
//
// Top level: `magic` (optional, default "KXDM1."), the header fields by name, and the lists
// `codeLists` (name, items of code/text/text28), `entities` (fields, `attributes`,
// `relationships`) and `options` (name, value). Field names are those of the model objects; a
// missing key keeps the default. Derived fields written by a resolved dump are accepted and ignored.
#pragma once

#include <string>

#include "model/model.h"

namespace varo {

// Parses YAML text into `model` (not resolved) and its magic. On failure returns false with an
// error that names the line ("line 12: unknown key 'lable' in attribute").
[[nodiscard]] bool ParseModelSource(const std::string& text, DataModel& model, std::string& magic, std::string& error);

// Writes the model as YAML, fields that differ from their defaults only. With `resolved` the
// derived fields are added (types, notNull, realAttribute, pageCount, templateCount, and the
// expression language's dependency marks).
std::string DumpModelSource(const DataModel& model, const std::string& magic, bool resolved);

}  // namespace varo
