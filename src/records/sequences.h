// Sequence numbers kept in the application database: named counters in the table SEQNUM
// (TABLENAME, NEXTID), and per-parent counters held in a column of a relationship's parent record.
// Each call takes one number and stores the next one back on a work connection of its own.
#pragma once

#include <cstdint>
#include <string_view>

namespace varo {

class TDBRecord;

// The next number of the named counter (1 for a new name), or -1 when the table cannot be read or
// written. The name is quoted in the statement text, so any text is safe.
[[nodiscard]] int32_t NextSequence(std::string_view name);

// The next child number of `record`'s parent through the relationship, counted in the parent's
// attribute `counterName`; -1 when the relationship, the attribute or the parent row is missing or
// a statement fails.
[[nodiscard]] int32_t NextChildNumber(TDBRecord& record, std::string_view relationshipName,
                                      std::string_view counterName);

}  // namespace varo
