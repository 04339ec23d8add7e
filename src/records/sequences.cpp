// Named counters in SEQNUM and per-parent counters.
#include "records/sequences.h"

#include <string>

#include "config/settings.h"
#include "db/sql_quote.h"
#include "db/statement.h"
#include "db/work_connection.h"
#include "model/model.h"
#include "records/record.h"
#include "records/sql_text.h"
#include "records/store_batch.h"

namespace varo {

// Reads NEXTID for the name, returns it and writes NEXTID+1 back as three separate statements on
// one work connection. With useForUpdateClause set, the select adds FOR UPDATE OF NEXTID so the
// database locks the row between the read and the update.
int32_t NextSequence(std::string_view name) {
  WorkConnection connection = WorkConnection::Open();
  if (!connection.ok()) return -1;
  TSqlStatement statement(*connection.get());
  const std::string quoted = SqlQuote(name);
  std::string text = "SELECT NEXTID FROM SEQNUM WHERE TABLENAME='" + quoted + "'";
  if (GlobalSettings().useForUpdateClause) text += " FOR UPDATE OF NEXTID";
  if (!SqlSucceeded(statement.ExecDirect(text))) return -1;
  const int32_t rc = statement.Fetch();
  // No row exists for the name yet. One is inserted with NEXTID 2 and 1 is returned, so the next
  // call reads 2 and returns it.
  if (rc == odbc::kNoData) {
    statement.CloseCursor();
    const std::string insert = "insert into seqnum (tablename,nextid) values ('" + quoted + "',2)";
    return SqlSucceeded(statement.ExecDirect(insert)) ? 1 : -1;
  }
  // Any fetch result other than no data or success ends the call with -1, before the cursor is
  // closed.
  if (!SqlSucceeded(rc)) return -1;
  int32_t number = statement.GetLong(0);
  // A stored NEXTID of zero or below is raised to 1. For example, a stored 0 returns 1 and writes
  // 2.
  if (number < 1) number = 1;
  statement.CloseCursor();
  const std::string update =
      "update seqnum set nextid=" + std::to_string(static_cast<long>(number) + 1) + " where tablename='" + quoted + "'";
  return SqlSucceeded(statement.ExecDirect(update)) ? number : -1;
}

// Reads the counter column of the parent row that the record's foreign keys point at, adds one,
// writes that sum back and returns it. For example, a stored 4 returns and stores 5.
int32_t NextChildNumber(TDBRecord& record, std::string_view relationshipName, std::string_view counterName) {
  Entity& entity = *record.GetEntity();
  const Relationship* rel = FindRelationship(entity, relationshipName);
  if (!rel || !rel->withEntity) return -1;
  const Entity& parent = *rel->withEntity;
  const Attribute* counter = FindAttribute(parent, counterName);
  if (!counter) return -1;
  // The counter may be a calculated field a store batch has still to recalculate.
  if (StoreBatch* batch = StoreBatch::Current()) batch->BeforeRead(&parent);
  AttributeList parentColumns, foreignKeys;
  for (const Attribute& a : entity.attributes) {
    // Each foreign key is paired with the parent column it references. The i-th entries of both
    // lists line up, so the placeholders and the bindings follow the same order.
    if (a.foreignRelationship == rel && a.primaryAttribute) {
      foreignKeys.push_back(&a);
      parentColumns.push_back(a.primaryAttribute);
    }
  }
  if (foreignKeys.empty()) return -1;
  // Two keys referencing A and B give "A=? AND B=?".
  const std::string where = JoinNames(parentColumns, " AND ", "=?");
  std::string text = "SELECT " + counter->name + " FROM " + parent.name + " WHERE " + where;
  if (GlobalSettings().useForUpdateClause) text += " FOR UPDATE OF " + counter->name;
  WorkConnection connection = WorkConnection::Open();
  if (!connection.ok()) return -1;
  TSqlStatement select(*connection.get());
  if (!SqlSucceeded(select.Prepare(text))) return -1;
  for (size_t i = 0; i < foreignKeys.size(); ++i) {
    BindAttribute(select, static_cast<int>(i), *parentColumns[i], record.CurrentOf(*foreignKeys[i]));
  }
  if (!SqlSucceeded(select.Execute())) return -1;
  // A missing parent row gives -1. Unlike NextSequence, no row is created.
  if (!SqlSucceeded(select.Fetch())) {
    select.CloseCursor();
    return -1;
  }
  const int32_t number = select.GetLong(0) + 1;
  select.CloseCursor();
  TSqlStatement update(*connection.get());
  // Marks the parent entity as written in the current store batch, which drops the rows it kept
  // for that entity.
  BatchWrites(parent);
  if (!SqlSucceeded(update.Prepare("UPDATE " + parent.name + " SET " + counter->name + " = ? WHERE " + where))) {
    return -1;
  }
  // The new counter value takes placeholder 0, so the key bindings shift to 1 and up, in WHERE
  // order.
  BindAttribute(update, 0, *counter, std::to_string(number));
  for (size_t i = 0; i < foreignKeys.size(); ++i) {
    BindAttribute(update, static_cast<int>(i + 1), *parentColumns[i], record.CurrentOf(*foreignKeys[i]));
  }
  return SqlSucceeded(update.Execute()) ? number : -1;
}

}  // namespace varo
