// Where the edit form's record stands, apart from the window interfaces that pass it, so that the
// window-free record commands (forms/edit/record_commands.h) can name it too.
#pragma once

namespace varo {

// Where the edit form's record stands: showing a record as read (found, walked to or stored),
// edited by the user from a blank form, or blank (new, reset or deleted).
enum class EditFormState { kShowing = 0, kEdited = 1, kBlank = 2 };

}  // namespace varo
