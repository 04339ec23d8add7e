// Reading and writing the rows of User_Preferences.
#include "records/preferences_table.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "db/statement.h"
#include "model/model.h"
#include "db/work_connection.h"

namespace varo {
namespace {

// The bound type of a column when the model gives none, with size 255 and no digits.
constexpr int kVarchar = 12;

struct ColumnType {
  int sqlType = kVarchar;
  uint32_t size = 255;
  int digits = 0;
};

// The bound types of USER_ID, Pref_Name and Pref_Setting, from the model's entity.
void ColumnTypes(ColumnType (&out)[3]) {
  // The entity is looked up on every call. The first three attributes are taken in order as
  // USER_ID, Pref_Name and Pref_Setting. A missing entity, a missing attribute or a type code of 0
  // keeps the default; a length of 0 or less keeps size 255.
  const Entity* e = FindEntity(GlobalModel(), "User_Preferences");
  for (int i = 0; i < 3; ++i) {
    out[i] = ColumnType{};
    if (e && static_cast<int>(e->attributes.size()) > i) {
      const Attribute& a = e->attributes[static_cast<size_t>(i)];
      if (a.typeCode != 0) {
        out[i].sqlType = a.typeCode;
        out[i].size = a.typeLength > 0 ? static_cast<uint32_t>(a.typeLength) : 255u;
        out[i].digits = a.typeScale;
      }
    }
  }
}

// One statement on a work connection of its own, for the life of the object.
struct Operation {
  // The connection opens when the object is built. The statement is created on the first Ok, so Ok
  // must succeed before `statement` is used.
  WorkConnection connection = WorkConnection::Open();
  std::unique_ptr<TSqlStatement> statement;
  bool Ok() {
    if (!connection.ok()) return false;
    if (!statement) statement = std::make_unique<TSqlStatement>(*connection.get());
    return true;
  }
};

// Returns nullopt both when no row matches and when any step fails, so a missing preference and a
// failed query look alike. Only the first fetched row is read.
std::optional<std::string> ReadOn(Operation& op, std::string_view userId, std::string_view name) {
  if (!op.Ok()) return std::nullopt;
  ColumnType t[3];
  ColumnTypes(t);
  TSqlStatement& st = *op.statement;
  if (!SqlSucceeded(st.Prepare("SELECT Pref_Setting FROM User_Preferences WHERE USER_ID=? AND Pref_Name=?")))
    return std::nullopt;
  if (!SqlSucceeded(st.BindParameter(0, t[0].sqlType, t[0].size, t[0].digits, userId)) ||
      !SqlSucceeded(st.BindParameter(1, t[1].sqlType, t[1].size, t[1].digits, name)) || !SqlSucceeded(st.Execute()))
    return std::nullopt;
  std::optional<std::string> result;
  if (SqlSucceeded(st.Fetch())) {
    std::string value;
    if (SqlSucceeded(st.ReadText(0, value))) result = value;  // a NULL setting reads as empty
  }
  // Closing the cursor lets the same statement be prepared again by the next ReadOn on this
  // operation.
  st.CloseCursor();
  return result;
}

}  // namespace

std::optional<std::string> ReadUserPreference(std::string_view userId, std::string_view name) {
  Operation op;
  return ReadOn(op, userId, name);
}

// Updates when a row exists and inserts otherwise. A failed read counts as no row, so the insert
// is tried.
bool WriteUserPreference(std::string_view userId, std::string_view name, std::string_view value) {
  Operation op;
  if (!op.Ok()) return false;
  const bool exists = ReadOn(op, userId, name).has_value();
  ColumnType t[3];
  ColumnTypes(t);
  // Replaces the statement the read left behind, on the same connection.
  op.statement = std::make_unique<TSqlStatement>(*op.connection.get());  // fresh for the write
  TSqlStatement& w = *op.statement;
  if (exists) {
    if (!SqlSucceeded(w.Prepare("update User_Preferences set Pref_Setting=? where USER_ID=? AND Pref_Name=?")))
      return false;
    // The binding order follows the placeholders: the setting first, then USER_ID and Pref_Name
    // for the WHERE clause.
    return SqlSucceeded(w.BindParameter(0, t[2].sqlType, t[2].size, t[2].digits, value)) &&
           SqlSucceeded(w.BindParameter(1, t[0].sqlType, t[0].size, t[0].digits, userId)) &&
           SqlSucceeded(w.BindParameter(2, t[1].sqlType, t[1].size, t[1].digits, name)) && SqlSucceeded(w.Execute());
  }
  if (!SqlSucceeded(w.Prepare("insert into User_Preferences (USER_ID,Pref_Name,Pref_Setting) values (?,?,?)")))
    return false;
  return SqlSucceeded(w.BindParameter(0, t[0].sqlType, t[0].size, t[0].digits, userId)) &&
         SqlSucceeded(w.BindParameter(1, t[1].sqlType, t[1].size, t[1].digits, name)) &&
         SqlSucceeded(w.BindParameter(2, t[2].sqlType, t[2].size, t[2].digits, value)) && SqlSucceeded(w.Execute());
}

std::string GetPreferenceText(std::string_view userId, std::string_view name, std::string_view defaultValue) {
  auto v = ReadUserPreference(userId, name);
  return v ? *v : std::string(defaultValue);
}
int GetPreferenceInt(std::string_view userId, std::string_view name, int defaultValue) {
  auto v = ReadUserPreference(userId, name);
  // atoi, atol and atof give 0 for text that is not a number, e.g. "abc" yields 0 rather than
  // defaultValue.
  return v ? std::atoi(v->c_str()) : defaultValue;
}
long GetPreferenceLong(std::string_view userId, std::string_view name, long defaultValue) {
  auto v = ReadUserPreference(userId, name);
  return v ? std::atol(v->c_str()) : defaultValue;
}
double GetPreferenceReal(std::string_view userId, std::string_view name, double defaultValue) {
  auto v = ReadUserPreference(userId, name);
  return v ? std::atof(v->c_str()) : defaultValue;
}
bool SetPreferenceText(std::string_view userId, std::string_view name, std::string_view value) {
  return WriteUserPreference(userId, name, value);
}
bool SetPreferenceInt(std::string_view userId, std::string_view name, int value) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "%d", value);
  return WriteUserPreference(userId, name, buf);
}
bool SetPreferenceLong(std::string_view userId, std::string_view name, long value) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%ld", value);
  return WriteUserPreference(userId, name, buf);
}
bool SetPreferenceReal(std::string_view userId, std::string_view name, double value) {
  char buf[64];
  // %f writes six decimals, so 0.5 is stored as "0.500000".
  std::snprintf(buf, sizeof buf, "%f", value);
  return WriteUserPreference(userId, name, buf);
}

void ReadPreferences(std::string_view configPath, std::string_view userId, Preferences& prefs) {
  // Profile values are read first; each stored row then overrides its key. A key with no row, or a
  // failed read, keeps the profile's value.
  if (!configPath.empty()) ReadPreferencesFromProfile(configPath, prefs);
  if (userId.empty()) return;
  Operation op;  // one connection for the sixteen reads
  for (const PreferenceKey& k : PreferenceKeys()) {
    const auto v = ReadOn(op, userId, k.name);
    if (v) SetPreferenceFromText(k, *v, prefs);
  }
}

bool SavePreferences(std::string_view userId, const Preferences& prefs) {
  bool ok = true;
  for (const PreferenceKey& k : PreferenceKeys())
    ok = WriteUserPreference(userId, k.name, PreferenceText(k, prefs)) && ok;
  return ok;
}

}  // namespace varo
