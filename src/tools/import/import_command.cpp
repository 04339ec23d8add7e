// The import batch subcommand.
#include "tools/import/import_command.h"

#include <filesystem>
#include <ostream>

#include "forms/dialogs/app_services.h"
#include "model/model.h"
#include "tools/import/import_run.h"

namespace varo {

int RunImportCommand(const std::string& templatePath, std::ostream& out, std::ostream& err) {
  ImportTemplate t;
  if (!ReadTemplateFile(templatePath, t)) {
    err << "Import Wizard: Could not load template file " << templatePath << ".\n";
    return 1;
  }
  if (t.name.empty()) {
    err << "Import Wizard: No template has been loaded.\n";
    return 1;
  }
  if (const Entity* e = FindImportEntity(t.outputTable)) {
    if (UserRightsInForce() && (UserRightsFor(0, e->name, false) & 3) != 3) {
      err << "Security Warning: You may not import into the table " << t.outputTable << ".\n";
      return 1;
    }
  }
  // A relative input file is taken from the application folder, as the wizard takes it; a template
  // kept elsewhere with its input beside it (none of that name in the application folder) still
  // finds it there.
  const std::filesystem::path parent = std::filesystem::path(templatePath).parent_path();
  std::string folder = ApplicationDirectory();
  std::error_code ec;
  if (!std::filesystem::exists(ResolveImportPath(folder, t.inputFilename), ec)) {
    folder = parent.empty() ? std::string(".") : parent.string();
  }
  ImportObserver o;
  o.addLine = [&](const std::string& text) {
    if (!text.empty()) out << text << "\n";  // the list's second line is the progress line
    out.flush();
  };
  o.setProgress = [&](const std::string& text, bool final) {
    if (final) out << text << "\n";
  };
  const ImportTotals totals = RunImport(t, folder, o);
  if (!totals.started) return 1;
  // Every line stored, or the exit status says otherwise (the failures are listed above).
  if (totals.failed > 0 || totals.stopped) {
    err << "Import Wizard: " << totals.failed << (totals.failed == 1 ? " line" : " lines") << " of " << t.inputFilename
        << " could not be stored" << (totals.stopped ? "; the import stopped early" : "") << ".\n";
    return 1;
  }
  return 0;
}

int RunImportArguments(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.size() != 1) {
    err << "Usage: varo import FILE.dmd TEMPLATE.tpl\n";
    return 2;
  }
  return RunImportCommand(args[0], out, err);
}

}  // namespace varo
