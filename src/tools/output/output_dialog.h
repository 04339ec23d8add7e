// The "Output Records" dialog of the view and find windows' "&Report" button: file name, format,
// headings, all fields, the action after writing (create, open, print), progress and status.
#pragma once

#include <vector>

#include "win/types.h"

namespace varo {

class TDBRecList;
struct Entity;

// Runs the dialog modally over `list` of `entity`; `columns` are the attribute indexes the
// window's list shows, in order (a hidden column is one whose picture is "noshow").
void OpenOutputDialog(win::HWND owner, Entity& entity, TDBRecList* list, const std::vector<int>& columns);

}  // namespace varo
