// Detecting another user's change: the row an update re-reads by its saved key is compared with
// the values the record was loaded with (error 111 when they differ).
//
// Only fields that hold a loaded (or last stored) value take part, and only stored columns that
// are not calculated: a calculated column follows its children, which this user may have changed
// through other records (the parent recalculation after a child's store). Values are compared by
// their type, since the text a user stored may not be the text the database gives back: numbers
// by value ("1000" and "1000.00"), dates and times on their storage form, texts without trailing
// blanks (CHAR columns come back padded).
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "model/model.h"
#include "records/record.h"
#include "records/sql_text.h"
#include "values/sql_type.h"

namespace varo {
namespace {

std::string_view TrimRight(std::string_view text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

bool SameNumber(std::string_view a, std::string_view b, double tolerance) {
  const std::string x(TrimRight(a)), y(TrimRight(b));
  if (x.empty() || y.empty()) return x.empty() && y.empty();
  char* endX = nullptr;
  char* endY = nullptr;
  const double dx = std::strtod(x.c_str(), &endX);
  const double dy = std::strtod(y.c_str(), &endY);
  if (*endX != 0 || *endY != 0) return x == y;  // not numbers after all: as texts
  const double scale = std::max({1.0, std::fabs(dx), std::fabs(dy)});
  return std::fabs(dx - dy) <= tolerance * scale;
}

// The date, time or timestamp part that the storage form keeps (a driver may add fractions).
std::string_view StorageForm(std::string_view text, size_t length) {
  text = TrimRight(text);
  return text.substr(0, std::min(text.size(), length));
}

bool SameValue(const Attribute& a, std::string_view loaded, std::string_view now) {
  using namespace sqltype;
  switch (a.typeCode) {
    case kInteger:
    case kSmallInt:
    case kTinyInt:
    case kBit:
    case kNumeric:
    case kDecimal:
    case kDouble: return SameNumber(loaded, now, 1e-12);
    case kFloat:
    case kReal: return SameNumber(loaded, now, 1e-6);  // single precision on some servers
    case kDate: return StorageForm(loaded, 10) == StorageForm(now, 10);
    case kTime: return StorageForm(loaded, 8) == StorageForm(now, 8);
    case kTimestamp: return StorageForm(loaded, 19) == StorageForm(now, 19);
    default: return TrimRight(loaded) == TrimRight(now);
  }
}

}  // namespace

bool TDBRecord::ChangedSinceLoaded(TSqlStatement& statement, const std::vector<const Attribute*>& stored) {
  for (size_t i = 0; i < stored.size(); ++i) {
    const Attribute& a = *stored[i];
    if (a.calculated) continue;
    const FieldValue& f = Slot(entity_->AttributeIndex(&a));
    if (!(f.flags & FieldValue::kHasValue)) continue;  // never loaded: nothing to compare with
    std::string now;
    if (!SqlSucceeded(statement.ReadText(static_cast<int>(i), now))) continue;
    if (!SameValue(a, f.saved, now)) return true;
  }
  return false;
}

}  // namespace varo
