// Connecting to the database at start-up, and creating a missing database from its scripts.
//
//   ConnectDatabase     "Network" keys (and saved credentials) -> connection string -> connect;
//                       on failure the "DATABASECONNECTION" dialog, offered once; "Connection
//                       Successful" with the offer to save the settings.
//   SelectDatabase      "use <database>"; when that fails, the "No database found" question and
//                       the creation ("use master", "create database", "use", varo.sql and
//                       utables.sql with their logs); then the alteration script.
// The database name reaches "create database" and "use" only when it is a plain identifier
// (letters, digits and underscore); any other name is refused before anything is executed.
#pragma once

#include <string>
#include <string_view>

#include "win/types.h"

namespace varo {

struct ConnectionSettings;

// True when the name is made of letters, digits and underscores only (and is not empty).
bool IsPlainDatabaseName(std::string_view name);

// The connection string the settings give (data source form or driver form).
std::string ConnectionStringFor(const ConnectionSettings& settings, std::string_view appDirectory);

// Reads the "Network" keys of the configuration file, creates the environment and connects,
// offering the connection dialog once. False: start-up ends.
[[nodiscard]] bool ConnectDatabase(win::HWND owner);

// Selects the application database, creating it when the user agrees (in batch runs a missing
// database is an error), then runs the alteration script. False: start-up ends.
[[nodiscard]] bool SelectDatabase(win::HWND owner);

// The connection dialog: shows it and, on "Connect", stores server, user, password and the
// trusted flag in the settings. 1 for Connect, 0 for Cancel.
int ConnectionDialog(win::HWND owner, ConnectionSettings& settings);

}  // namespace varo
