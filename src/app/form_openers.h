// How commands open the forms' windows: the edit form of an entity, a list window of its
// records, and an expression evaluated on a form's record.
#pragma once

#include <string>

#include "win/types.h"

namespace varo {

struct Entity;
class TDBRecord;

[[nodiscard]] bool OpenEntityEditForm(win::HWND owner, Entity& entity);
// A view window on the entity's records: all of them in the order of the entity's view clause when
// `where` is empty, else those the where clause selects.
[[nodiscard]] bool OpenEntityViewWindow(win::HWND owner, Entity& entity, const std::string& where);
// Evaluates an expression on a record (EVAL of the run buttons).
[[nodiscard]] bool EvaluateOnRecord(TDBRecord* record, const std::string& expression);

}  // namespace varo
