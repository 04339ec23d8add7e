// The pieces of the edit form's outside commands (also used by the tests).
#pragma once

#include <string>
#include <vector>

namespace varo {
class TDBRecord;
}

namespace varo::edit {

// The text of "~FLDVALS.TMP": "TABLE name", one "name=value" per attribute that is not a shadow
// (continuation lines of a value begin with "*"), "ENDREC", "HWINDOW n".
std::string FieldValuesText(TDBRecord& record, unsigned long window);
// Writes `text` to a new file readable by its owner only, never through a link; an old regular
// file of ours is replaced, anything else under that name makes it fail.
[[nodiscard]] bool WriteOwnerOnlyFile(const std::string& path, const std::string& text);
// The command name of a field's picture: after the first blank of an "@" picture, else the whole
// picture; only the part before the first comma.
std::string FieldCommandName(const std::string& picture);

struct FieldCommand {
  int showMode = 1;
  std::string program;
  std::vector<std::string> arguments;
  std::string display;  // for the status line and the failure box
};
// A command line from section "Exec" ("[show,]command"), split into program and arguments; "%F"
// and "%f" in the arguments are replaced by `value` after the split, so the value stays one
// argument whatever it holds.
FieldCommand ParseFieldCommand(const std::string& iniValue, const std::string& value);

}  // namespace varo::edit
