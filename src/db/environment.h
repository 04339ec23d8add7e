// TSqlEnvironment: the one ODBC environment of the process (TheEnvironment), what it remembered of the
// first successful connection, and the pool of idle work connections.
//
// Work connections (OpenWorkConnection) are made from the remembered data source and credentials or
// from the remembered completed connection string, so no unit of work asks the user again. The
// remembered password is kept in memory only; nothing here writes it anywhere.
#pragma once

#include <string>

#include "db/connection_pool.h"
#include "db/sql_handle.h"

namespace varo {

class TSqlEnvironment : public TSqlHandle {
 public:
  // Enables the driver manager's connection pooling, allocates the environment and asks for ODBC 3.
  TSqlEnvironment();
  // Closes the pooled connections, frees the environment and the remembered strings.
  ~TSqlEnvironment();

  const std::string& DataSourceName() const { return dataSourceName_; }
  const std::string& UserId() const { return userId_; }
  const std::string& Password() const { return password_; }
  const std::string& ConnectionString() const { return connectionString_; }
  unsigned Options() const { return options_; }

  // What a connect by data source or by driver leaves behind for the work connections.
  void RememberDataSource(std::string dsn, std::string userId, std::string password, unsigned options);
  void RememberConnectionString(std::string connectionString, unsigned options);

  // The key under which a work connection made from the remembered strings is pooled; empty when
  // nothing is remembered (such a work connection makes no connect).
  std::string WorkConnectionKey() const;

  ConnectionPool& Pool() { return pool_; }

  // Records the outcome of allocating a connection under this environment.
  int32_t NoteAllocation(odbc::Return rc) { return Record(rc, DiagnosticsWhen::OnFailure); }

 private:
  std::string dataSourceName_, userId_, password_, connectionString_;
  unsigned options_ = 0;
  ConnectionPool pool_;
};

// The process's environment: created at start-up before the first connection, destroyed at the end.
extern TSqlEnvironment* TheEnvironment;

}  // namespace varo
