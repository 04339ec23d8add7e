// The data tools' services for the forms.
#include "tools/tool_services.h"

#include "forms/dialogs/app_services.h"
#include "tools/import/import_wizard.h"
#include "tools/mail/send_mail.h"
#include "tools/output/output_dialog.h"
#include "records/record_list.h"

namespace varo {

// The AppServices object must outlive the installed services, since the mail service's callback
// holds a reference to it.
void InstallToolServices(AppServices& services) {
  services.openImportWizard = [](win::HWND owner, const Entity* entity) { OpenImportWizard(owner, entity); };
  services.openOutputDialog = [](win::HWND owner, TDBRecList* list, const std::vector<int>& columns) {
    // A null list, or a list whose entity is null, opens nothing.
    if (list && list->GetEntity()) OpenOutputDialog(owner, *list->GetEntity(), list, columns);
  };
  // The configuration path is asked for each time the mail service calls back, not now; an unset
  // configurationPath gives an empty string.
  InstallMailService([&services] { return services.configurationPath ? services.configurationPath() : std::string(); });
}

// Only bit 0 of the rights value grants; when rights are not in force, everyone may.
bool UserMayRunScripts() { return !UserRightsInForce() || (UserRightsFor(0, kScriptRightsName, false) & 1) != 0; }

// Same rule as UserMayRunScripts, with the table's own name as the rights key.
bool UserMayStoreIn(const std::string& table) {
  return !UserRightsInForce() || (UserRightsFor(0, table, false) & 1) != 0;
}

}  // namespace varo
