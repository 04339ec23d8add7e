// The data tools' services for the forms.
#include "tools/tool_services.h"

#include "forms/dialogs/app_services.h"
#include "tools/import/import_wizard.h"

namespace varo {

void InstallToolServices(AppServices& services) {
  services.openImportWizard = [](win::HWND owner, const Entity* entity) {
    OpenImportWizard(owner, entity);
  };
}

}  // namespace varo
