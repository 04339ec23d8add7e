// Connecting to the database at start-up, and creating a missing database.
#include "app/connect.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <string>

#include "app/app_paths.h"
#include "app/app_state.h"
#include "app/configuration.h"
#include "app/credentials.h"
#include "app/script_runner.h"
#include "config/connection_settings.h"
#include "config/ui_hooks.h"
#include "db/connection.h"
#include "db/environment.h"
#include "db/statement.h"
#include "model/model.h"
#include "model/model_options.h"
#include "model/schema_sql.h"
#include "sys/file_lookup.h"
#include "sys/profile.h"
#include "win/window.h"

namespace varo {
namespace {

void PrepareSqliteFile(const ConnectionSettings& s, bool dsnAllowed);

bool Connect(TSqlConnection& connection, const ConnectionSettings& s, bool dsnAllowed) {
  const AppState& a = App();
  PrepareSqliteFile(s, dsnAllowed);
  if (!a.connectOverride.empty()) {
    SetStatusText("Finding Server %s on network...", s.serverName.c_str());
    return SqlSucceeded(connection.ConnectDriver(a.connectOverride, 1));
  }
  if (dsnAllowed && !s.dataSourceName.empty()) {
    SetStatusText("Connecting using Data Source %s...", s.dataSourceName.c_str());
    return SqlSucceeded(connection.ConnectDsn(s.dataSourceName, s.userName, s.password, 1));
  }
  SetStatusText("Finding Server %s on network...", s.serverName.c_str());
  return SqlSucceeded(connection.ConnectDriver(DriverConnectionString(s, a.appDirectory), 1));
}

// The file of a SQLite database named by a connection string ("DATABASE=..." with an SQLite driver).
std::string SqliteFileOf(const std::string& connectionString) {
  std::string file;
  bool sqlite = false;
  size_t start = 0;
  while (start < connectionString.size()) {
    size_t end = connectionString.find(';', start);
    if (end == std::string::npos) end = connectionString.size();
    const std::string pair = connectionString.substr(start, end - start);
    start = end + 1;
    const size_t eq = pair.find('=');
    if (eq == std::string::npos) continue;
    std::string key = pair.substr(0, eq), value = pair.substr(eq + 1);
    for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (value.size() >= 2 && value.front() == '{' && value.back() == '}') value = value.substr(1, value.size() - 2);
    if (key == "DRIVER") sqlite = KindOfDriver(value) == DriverKind::SQLite;
    if (key == "DATABASE") file = value;
  }
  return sqlite ? file : std::string();
}

// A new SQLite database is made owner-only (0600) before the driver would create it readable by
// everyone: with logins it holds the users' passwords. (Its journal files take the same mode.) A
// database that several people share belongs on PostgreSQL, with the server's access control.
void PrepareSqliteFile(const ConnectionSettings& s, bool dsnAllowed) {
  const AppState& a = App();
  std::string file;
  if (!a.connectOverride.empty()) {
    file = SqliteFileOf(a.connectOverride);
  } else if (!(dsnAllowed && !s.dataSourceName.empty()) && KindOfDriver(s.driverName) == DriverKind::SQLite &&
             IsPlainDatabaseName(s.databaseName)) {
    file = SqliteDatabasePath(a.appDirectory, s.databaseName);
  }
  if (file.empty() || file == ":memory:") return;
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd >= 0) ::close(fd);  // an existing file is left as it is
}

// A new database without a varo.sql beside the configuration gets the model's own tables: the
// generator's script (with the application's tables unless utables.sql brings them) runs through
// the same script runner and progress window, from an owner-only temporary file. False (and said)
// when the model holds something the database cannot take.
bool CreateTablesFromModel(bool withApplicationTables) {
  AppState& a = App();
  const SqlDialect dialect =
      a.connection && a.connection->GetDialect() == Dialect::PostgreSQL ? SqlDialect::PostgreSQL : SqlDialect::SQLite;
  SchemaReport report;
  const Schema schema =
      SchemaFromModel(GlobalModel(), dialect, report, withApplicationTables ? AppTables::Include : AppTables::Omit);
  if (!report.errors.empty()) {
    std::string text = "The tables of the model cannot be created:\n";
    for (const std::string& e : report.errors) text += "\n" + e;
    ShowMessageBox(text, "Could not create database", mb::kOk | mb::kIconStop);
    return false;
  }
  std::string path = (std::filesystem::temp_directory_path() / "varo-schema-XXXXXX").string();
  const int fd = ::mkstemp(path.data());  // 0600
  if (fd < 0) {
    ShowMessageBox("The tables of the model could not be written to a temporary file.", "Could not create database",
                   mb::kOk | mb::kIconStop);
    return false;
  }
  const std::string script = CreateScript(schema, dialect, GeneratedScriptHeading(GlobalModel().name, dialect));
  const bool written = ::write(fd, script.data(), script.size()) == static_cast<ssize_t>(script.size());
  ::close(fd);
  if (!written) {
    ::unlink(path.c_str());
    ShowMessageBox("The tables of the model could not be written to a temporary file.", "Could not create database",
                   mb::kOk | mb::kIconStop);
    return false;
  }
  const std::string logFile = JoinAppPath(a.appDirectory, "varo.log");
  const ScriptRunResult run = RunScriptFile(a.mainWindow, path, logFile);
  ::unlink(path.c_str());
  // Every statement of the generated script must succeed on a new database: a table missing
  // would fail every form that uses it later.
  if (!run.opened || run.failures > 0) {
    ShowMessageBox("The tables of the model could not be created: " + std::to_string(run.failures) + " of " +
                       std::to_string(run.statements) + " statements failed (see " + logFile + ").",
                   "Could not create database", mb::kOk | mb::kIconStop);
    return false;
  }
  return true;
}

void ReleaseCursorAndCapture() {
  ShowWaitCursor(false);
  win::ReleaseCapture();  // start-up captured the mouse; a capture left behind keeps F10 and Alt from the menus
}

// Writes the working settings: the server and user into the configuration file, the password
// into the user's credentials file (never into the shared configuration file).
void SaveConnectionSettings(const ConnectionSettings& s) {
  const std::string& ini = App().configPath;
  bool ok = sys::WritePrivateProfileString("Network", "Server Name", s.serverName, ini);
  if (s.trustedConnection) {
    ok = sys::WritePrivateProfileString("Network", "Trusted Connection", "Y", ini) && ok;
    ok = sys::WritePrivateProfileString("Network", "Username", "", ini) && ok;
    ok = sys::WritePrivateProfileString("Network", "Password", "", ini) && ok;
    ok = SaveCredentials(ini, "", "") && ok;
  } else {
    ok = sys::WritePrivateProfileString("Network", "Trusted Connection", "N", ini) && ok;
    ok = sys::WritePrivateProfileString("Network", "Username", s.userName, ini) && ok;
    // A password left in the configuration file by hand would shadow nothing but stay readable:
    // the saved one replaces it.
    (void)sys::DeletePrivateProfileKey("Network", "Password", ini);
    ok = SaveCredentials(ini, s.userName, s.password) && ok;
  }
  if (!ok) ShowWarning("The connection settings could not be saved in ", ini);
}

}  // namespace

bool IsPlainDatabaseName(std::string_view name) {
  if (name.empty()) return false;
  for (char c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
  }
  return true;
}

std::string ConnectionStringFor(const ConnectionSettings& s, std::string_view appDirectory) {
  return s.dataSourceName.empty() ? DriverConnectionString(s, appDirectory) : DsnConnectionString(s);
}

bool ConnectDatabase(win::HWND owner) {
  AppState& a = App();
  ConnectionSettings& s = GlobalConnectionSettings();
  s = ConnectionSettings{};
  ApplyModelConnectionDefaults(GlobalModel(), s);
  std::string warning;
  ReadNetworkSettings(a.configPath, s, &warning);
  if (!warning.empty()) ShowMessageBox(warning, "WARNING", mb::kOk | mb::kIconExclamation);  // whole, not cut
  // The name becomes part of statements (and of the SQLite file's name): refused before anything
  // is connected or executed.
  if (!IsPlainDatabaseName(s.databaseName)) {
    ShowMessageBox("The database name \"" + s.databaseName +
                       "\" is not a plain name (letters, digits and underscore only); nothing was "
                       "executed. Correct \"Database\" in the \"Network\" section of " +
                       a.configPath + ".",
                   "Invalid database name", mb::kOk | mb::kIconStop);
    return false;
  }

  a.environment = std::make_unique<TSqlEnvironment>();
  TheEnvironment = a.environment.get();
  a.connection = std::make_unique<TSqlConnection>(*a.environment);
  bool connected = Connect(*a.connection, s, true);
  ReleaseCursorAndCapture();
  if (connected) return true;

  SetStatusText("Could not connect to database server...");
  std::string error = a.connection->Message();
  if (a.batch) {
    ShowMessageBox(
        "Could not connect to the selected Database Server! The error returned from the "
        "database was: \"" +
            error + "\"",
        "Database Connection Error", mb::kOk | mb::kIconStop);
    return false;
  }
  if (ConnectionDialog(owner, s) != 1) return false;
  ShowWaitCursor(true);
  a.connection = std::make_unique<TSqlConnection>(*a.environment);
  connected = Connect(*a.connection, s, false);
  ReleaseCursorAndCapture();
  if (!connected) {
    ShowMessageBox(std::string("Could not connect to the selected Database Server!\n\n") +
                       "Check that the Database Server is running, validate the security" +
                       " settings you are using are correct and try again.\n\n" +
                       "The error returned from the database was:\n \"" + a.connection->Message() + "\"",
                   "Database Connection Error", mb::kOk | mb::kIconStop);
    return false;
  }
  // The password is shown as asterisks: the box may be seen by others, and no screen needs it.
  std::string text = "You are now connected to Database Server " + s.serverName;
  if (s.trustedConnection) {
    text += " using a Trusted Connection.\n";
  } else {
    text += " using the Username " + s.userName + " and Password " + std::string(s.password.size(), '*') + ".\n";
  }
  text += "\nWould like these settings saved for next time you use the program?";
  if (ShowMessageBox(text, "Connection Successful", mb::kYesNo | mb::kIconQuestion) == mb::kIdYes) {
    SaveConnectionSettings(s);
  }
  return true;
}

bool SelectDatabase(win::HWND) {
  AppState& a = App();
  const ConnectionSettings& s = GlobalConnectionSettings();
  if (!IsPlainDatabaseName(s.databaseName)) return false;  // refused (and said) before connecting
  {
    std::unique_ptr<TSqlConnection> connection = OpenWorkConnection(*a.environment, 1, "");
    if (!SqlSucceeded(*connection)) {
      ShowMessageBox(std::string("Could not open a connection to the database: ") + connection->Message(),
                     "Database Connection Error", mb::kOk | mb::kIconStop);
      return false;
    }
    TSqlStatement statement(*connection);
    if (!SqlSucceeded(statement.ExecDirect("use " + s.databaseName))) {
      if (a.batch) {
        ShowMessageBox("You are connected to the database server " + s.serverName + ", but the " + s.databaseName +
                           " database does not exist!",
                       "No database found", mb::kOk | mb::kIconStop);
        return false;
      }
      const std::string question = "You are connected to the database server " + s.serverName + ", but the " +
                                   s.databaseName + " database does not exist!\n\n" +
                                   "Would you like to create the database " + s.databaseName +
                                   " from the source script files?";
      if (ShowMessageBox(question, "No database found", mb::kYesNo | mb::kIconExclamation) != mb::kIdYes) {
        return false;
      }
      (void)statement.ExecDirect("use master");  // the CREATE DATABASE below reports where it cannot run
      statement.CloseCursor();
      if (!SqlSucceeded(statement.ExecDirect("create database " + s.databaseName))) {
        ShowMessageBox("Could not create the database " + s.databaseName + " on server " + s.serverName + "!\n\n" +
                           "The database server returned the following error:\n\n " + statement.Message(),
                       "Could not create database", mb::kOk | mb::kIconStop);
        return false;
      }
      statement.CloseCursor();
      (void)statement.ExecDirect("use " + s.databaseName);  // the script's statements report a wrong database
      statement.CloseCursor();
      // The application's own scripts are logged statement by statement and not judged here: they
      // may hold statements meant to fail on a new database (a DROP of a table not there yet).
      if (auto varoSql = sys::FindExistingPath(JoinAppPath(a.appDirectory, "varo.sql"))) {
        (void)RunScriptFile(a.mainWindow, *varoSql, JoinAppPath(a.appDirectory, "varo.log"));
      } else if (!CreateTablesFromModel(!sys::FindExistingPath(JoinAppPath(a.appDirectory, "utables.sql")))) {
        return false;
      }
      (void)RunScriptFile(a.mainWindow, JoinAppPath(a.appDirectory, "utables.sql"),
                          JoinAppPath(a.appDirectory, "utables.log"));
    }
  }
  // The alteration script runs once: it is deleted after its run.
  if (auto alter = sys::FindExistingPath(JoinAppPath(a.appDirectory, "alter_tables.sql"))) {
    (void)RunScriptFile(a.mainWindow, *alter, JoinAppPath(a.appDirectory, "varo.log"));
    std::error_code ec;
    std::filesystem::remove(*alter, ec);
  }
  return true;
}

}  // namespace varo
