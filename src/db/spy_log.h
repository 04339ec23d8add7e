// The statement log "SQLSPY.LOG": a debugging aid switched on and off from the main menu.
//
// Only prepared statements ("Preparing: ...") and the three transaction calls are written; statements
// executed directly are not. The log holds statement texts as the system built them (before any
// dialect rewriting) and never a connection string or password.
#pragma once

namespace varo {

// The switch, off at start.
extern bool SqlSpyOn;

// The log file's name, in the current directory.
inline constexpr const char* kSqlSpyLogName = "SQLSPY.LOG";

// Formats the text (at most 8191 characters), appends it to "SQLSPY.LOG" and closes the file again.
// When the file cannot be opened, shows "Could not SQLSPY.LOG file" in a box captioned "DEZEVO Spy"
// (stop icon) and writes nothing. Returns the formatted length either way.
int SqlSpyLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace varo
