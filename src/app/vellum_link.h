// The link with the running report program (VELLUM).
//
// The report program listens on a Unix socket, "vellum.sock" in an owner-only folder
// ($XDG_RUNTIME_DIR/varo-vellum, or /tmp/varo-vellum-<uid>); a peer that is not the same user is
// refused. Messages are single lines of JSON:
//   -> {"message":"VELLUM_ISBUSY"}                          <- {"busy":0|1}
//   -> {"message":"VELLUM_RUN","window":H,"command":"<options> /D <model file> <report>",
//       "directory":"<application directory>"}              <- {"result":0|code}
//   <- {"message":"VELLUM_ACK","window":H}   (later, on the same connection: the record H shows
//                                             was changed; it is posted to H as VELLUM_ACK)
// When no program listens it is started with its command line and, when more commands follow,
// waited for until it answers that it is not busy. Every request waits a few seconds at most for its
// answer (a program that does not answer counts as not found); only the watcher of the
// acknowledgements, off the UI thread, waits as long as the program keeps the connection.
#pragma once

#include <string>

#include "win/types.h"

namespace varo {

// The folder of the socket, created owner-only when missing.
std::string VellumSocketPath();

// Runs a report through the program for a run button of `owner`; true when it was handed over.
[[nodiscard]] bool RunReportThroughProgram(win::HWND owner, const std::string& report, bool moreFollow);

}  // namespace varo
