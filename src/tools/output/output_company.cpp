// The company heading (see output_company.h).
#include "tools/output/output_company.h"

#include "config/connection_settings.h"
#include "db/connection.h"
#include "db/environment.h"
#include "db/statement.h"

namespace varo {

// Returns nothing when there is no database environment, or the connection, the query or fetching
// a row fails, as it does when no Company row has REPORT_BY 'Yes'. Of several such rows, only the
// first fetched is used.
std::optional<CompanyHeading> ReadCompanyHeading() {
  // Each name must also be in the select list below, since each value is read by column name into
  // the heading entry of the same name.
  static const char* const kColumns[] = {"REPORT_BY", "NAME", "CONTACT", "ADDRESS",   "SUBURB", "STATE", "POSTCODE",
                                         "PHONE",     "FAX",  "EMAIL",   "SALES_TAX", "ABN",    "ACN",   "WEB_SITE"};
  if (!TheEnvironment) return std::nullopt;
  auto connection = OpenWorkConnection(*TheEnvironment, 1, GlobalConnectionSettings().databaseName);
  if (!SqlSucceeded(*connection)) return std::nullopt;
  TSqlStatement st(*connection);
  if (!SqlSucceeded(st.ExecDirect("select REPORT_BY,NAME,CONTACT,ADDRESS,SUBURB,STATE,POSTCODE,PHONE"
                                  ",FAX,EMAIL,SALES_TAX,ABN,ACN,WEB_SITE from Company"
                                  " WHERE REPORT_BY = 'Yes'"))) {
    return std::nullopt;
  }
  if (!SqlSucceeded(st.Fetch())) {
    st.CloseCursor();
    return std::nullopt;
  }
  CompanyHeading heading;
  // A column the company table lacks leaves its heading line empty.
  for (const char* name : kColumns) (void)st.GetText(name, heading[name]);
  st.CloseCursor();
  return heading;
}

}  // namespace varo
