// The data tools' entries in the services table of the forms (forms/dialogs/app_services.h).
#pragma once

namespace varo {

struct AppServices;

// Installs the tools' services: the import wizard of the edit forms' "&Import" button. The
// application calls it once at start-up; tests call it to open the wizard the way a form does.
void InstallToolServices(AppServices& services);

}  // namespace varo
