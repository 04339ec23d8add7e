// The company heading of HTML output: the row of table Company whose REPORT_BY is 'Yes'.
#pragma once

#include <optional>

#include "tools/output/output_writer.h"

namespace varo {

// The fourteen columns of that row by name; nullopt when the query fails or finds no row.
std::optional<CompanyHeading> ReadCompanyHeading();

}  // namespace varo
