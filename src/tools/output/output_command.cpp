// The output batch subcommand (see output_command.h).
#include "tools/output/output_command.h"

#include <ostream>

#include "model/model.h"
#include "records/record_list.h"
#include "tools/dump_load/dump_table.h"
#include "tools/output/output_company.h"
#include "tools/output/output_rows.h"
#include "tools/tool_services.h"

namespace varo {

int RunOutputArguments(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  std::string entityName, file, where, format;
  OutputOptions o;
  bool usage = false;
  // An option that needs a value takes the next argument only when one exists. A trailing "-o"
  // alone, an unknown option or a second bare name sets usage instead.
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "-o" && i + 1 < args.size()) {
      file = args[++i];
    } else if (a == "--format" && i + 1 < args.size()) {
      format = args[++i];
    } else if (a == "--where" && i + 1 < args.size()) {
      where = args[++i];
    } else if (a == "--no-headings") {
      o.headings = false;
    } else if (a == "--all-fields") {
      o.allFields = true;
    } else if (!a.empty() && a[0] != '-' && entityName.empty()) {
      entityName = a;
    } else {
      usage = true;
    }
  }
  // Without --format, the output file's extension decides: "out.htm" gives "htm" and "out" gives
  // "csv". rfind searches the whole path, so "dir.v/out" gives "v/out". Matching is
  // case-sensitive, so "OUT.CSV" is refused.
  if (format.empty()) {
    const size_t dot = file.rfind('.');
    format = dot == std::string::npos ? "csv" : file.substr(dot + 1);
  }
  if (format == "txt") {
    o.format = OutputFormat::Text;
  } else if (format == "csv") {
    o.format = OutputFormat::Csv;
  } else if (format == "htm" || format == "html") {
    o.format = OutputFormat::Html;
  } else {
    usage = true;
  }
  // Exit code 2 means wrong arguments, 1 a failure at run time, and 0 success.
  if (usage || entityName.empty() || file.empty()) {
    err << "Usage: varo output FILE.dmd ENTITY -o FILE [--format txt|csv|htm] [--no-headings] "
           "[--all-fields] [--where CLAUSE]\n";
    return 2;
  }
  // The clause's form is checked before the right to run it. A malformed clause is therefore
  // reported even for a user without that right.
  if (!IsSingleClause(where)) {
    err << "Output Records: the where clause must be one condition (no ';' and no comment outside quotes)\n";
    return 2;
  }
  // A where clause is raw SQL (it can read any table through a subquery): an operator's tool.
  if (!where.empty() && !UserMayRunScripts()) {
    err << "Security Warning: You may not give a where clause (it needs the right to run scripts).\n";
    return 1;
  }
  Entity* e = FindEntity(GlobalModel(), entityName);
  if (!e) {
    err << "Output Records: Unknown table: " << entityName << "!\n";
    return 1;
  }
  TDBRecList list(*e);
  if (!list.LoadWhere(where, "", nullptr)) {
    err << "Output Records: the records of " << e->name << " could not be read.\n";
    return 1;
  }
  o.modelName = GlobalModel().name;
  o.entityTitle = e->title;
  o.date = TodayText();
  // Only HTML output gets the company heading.
  if (o.format == OutputFormat::Html) o.company = ReadCompanyHeading();
  std::string status;
  // Keeps only the last status text WriteOutput reports. It is printed to `err` on failure and to
  // `out` on success.
  o.status = [&](const std::string& s) { status = s; };
  const OutputResult r = WriteOutput(file, RecordListRows(list, *e, DefaultOutputColumns(*e)), o);
  if (!r.created) {
    err << "Output Records: " << status << "\n";
    return 1;
  }
  out << status << "\n";
  return 0;
}

}  // namespace varo
