// The data tools' entries in the services table of the forms (forms/dialogs/app_services.h).
#pragma once

#include <string>

namespace varo {

struct AppServices;

// Installs the tools' services: the import wizard of the edit forms' "&Import" button. The
// application calls it once at start-up; tests call it to open the wizard the way a form does.
void InstallToolServices(AppServices& services);

// The rights table's name for running scripts and raw SQL (a `URIGHTS` row of the user with this
// TABLE_NAME and USTORE 'Yes'): `varo script` and the --where clauses of `varo dump` and `varo
// output` need it when user rights are in force. Without logins everybody may.
inline constexpr const char* kScriptRightsName = "RunScript";
bool UserMayRunScripts();
// With rights in force, whether the user may store records in the table (what loading needs).
bool UserMayStoreIn(const std::string& table);

}  // namespace varo
