// Dump and load of whole tables (see dump_table.h).
//
// Contents: helpers · dump · load (value checks, statements, the loop) · boxes · all tables.
#include "tools/dump_load/dump_table.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include "config/connection_settings.h"
#include "db/diagnostics.h"
#include "config/ui_hooks.h"
#include "db/connection.h"
#include "db/environment.h"
#include "db/statement.h"
#include "model/model.h"
#include "sys/text_compare.h"
#include "tools/dump_load/dump_format.h"
#include "tools/import/import_convert.h"
#include "tools/replace_file.h"
#include "values/calendar.h"
#include "values/sql_type.h"

namespace varo {

// ---------------------------------------------------------------- helpers

namespace {

std::string Printf(const char* format, const std::string& a, const std::string& b = "") {
  std::vector<char> text(a.size() + b.size() + 200);
  std::snprintf(text.data(), text.size(), format, a.c_str(), b.c_str());
  return text.data();
}

void StopBox(const std::string& text, const char* caption) { ShowMessageBox(text, caption, mb::kOk | mb::kIconStop); }

std::unique_ptr<TSqlConnection> Connect() {
  if (!TheEnvironment) return nullptr;
  auto c = OpenWorkConnection(*TheEnvironment, 1, GlobalConnectionSettings().databaseName);
  if (!SqlSucceeded(*c)) return nullptr;
  return c;
}

std::string JoinPath(const std::string& folder, const std::string& name) {
  if (folder.empty() || name.empty() || name.front() == '/') return name;
  return folder.back() == '/' ? folder + name : folder + "/" + name;
}

bool IsText(int typeCode) { return typeCode == sqltype::kChar || typeCode == sqltype::kVarChar; }

// Rows a dump's cursor fetches per round trip on PostgreSQL.
constexpr int kDumpFetchRows = 2000;

}  // namespace

// ---------------------------------------------------------------- dump

bool IsSingleClause(const std::string& where) {
  char quote = 0;
  for (size_t i = 0; i < where.size(); ++i) {
    const char c = where[i];
    if (quote) {
      if (c == quote) quote = 0;  // a doubled quote closes and opens again
    } else if (c == '\'' || c == '"') {
      quote = c;
    } else if (c == ';') {
      return false;
    } else if ((c == '-' || c == '/') && i + 1 < where.size() && where[i + 1] == (c == '-' ? '-' : '*')) {
      // A comment could hide a quote from this scan (and a ';' after it from nobody): a condition
      // needs none.
      return false;
    }
  }
  return quote == 0;
}

DumpResult DumpTableFile(const std::string& table, const std::string& file, const std::string& where,
                         const DumpObserver& observer) {
  DumpResult r;
  const Entity* e = FindEntity(GlobalModel(), table);
  if (!e) {
    r.problem = Printf("Unknown table: %s!", table);
    return r;
  }
  if (!IsSingleClause(where)) {
    r.problem = "The where clause " + where + " must be one condition (no ';' and no comment outside quotes).";
    return r;
  }
  std::vector<const Attribute*> columns;
  for (size_t i = 0; i < e->attributes.size(); ++i) {
    if (i == 0 || !e->attributes[i].shadow) columns.push_back(&e->attributes[i]);
  }
  std::string line = e->name + "\t" + kDumpQuotedMarker + "\r\n";
  std::string select = "select ";
  for (size_t i = 0; i < columns.size(); ++i) {
    if (i) {
      line += '\t';
      select += ',';
    }
    line += columns[i]->name;
    select += columns[i]->name;
  }
  line += "\r\n";
  select += " from " + e->name;
  if (!where.empty()) select += " where " + where;

  ReplacementFile out;
  if (!out.Open(file)) {
    r.problem = out.Problem();
    return r;
  }
  out.Write(line);
  auto connection = Connect();
  if (!connection) {
    r.problem = "Could not connect to the database.";
    return r;
  }
  long count = 0;
  // Every row is read: on PostgreSQL the cursor fetches them a few thousand at a time rather than
  // the connection's hundred (a round trip each). The pooled connection gets its setting back.
  const int fetchRows = connection->SetCursorFetchRows(kDumpFetchRows);
  struct FetchRowsBack {
    TSqlConnection& connection;
    int rows;
    ~FetchRowsBack() {
      if (rows > 0) connection.SetCursorFetchRows(rows);
    }
  } fetchRowsBack{*connection, fetchRows};
  TSqlStatement st(*connection);
  if (!SqlSucceeded(st.ExecDirect(select))) {
    r.problem = "The records of " + e->name + " could not be read: " + st.Message();
    return r;
  }
  std::vector<std::string> values(columns.size());
  int32_t rc = 0;
  if (st.BindTextBlock(kDumpFetchRows)) {
    // Many rows a fetch, the values read from buffers bound once.
    size_t rows = 0;
    bool fitted = true;
    while (out.Ok() && fitted && SqlSucceeded(rc = st.FetchBlock(rows))) {
      for (size_t row = 0; row < rows && fitted && out.Ok(); ++row) {
        if (observer.pump) observer.pump();
        for (size_t i = 0; i < columns.size() && fitted; ++i)
          fitted = st.BlockText(row, static_cast<int>(i), values[i]);
        if (!fitted) break;
        line.clear();
        AppendDumpRecord(values, line);
        if (out.Write(line)) ++count;
      }
    }
    if (!fitted) {
      r.problem = "The records of " + e->name + " could not be read: a value is longer than its column says.";
      return r;
    }
  } else {
    bool read = true;
    while (read && out.Ok() && SqlSucceeded(rc = st.Fetch())) {
      if (observer.pump) observer.pump();
      // A value that cannot be read ends the dump (rc is the failed read's), never an empty field.
      for (size_t i = 0; i < columns.size() && read; ++i)
        read = SqlSucceeded(rc = st.ReadText(static_cast<int>(i), values[i]));
      if (!read) break;
      line.clear();
      AppendDumpRecord(values, line);
      if (out.Write(line)) ++count;
    }
  }
  // The loop ends at the last row (odbc::kNoData), or at a failed fetch or write.
  if (out.Ok() && rc != odbc::kNoData) {
    r.problem = "The records of " + e->name + " could not be read: " + st.Message();
    return r;
  }
  st.CloseCursor();
  if (!out.Commit()) {
    r.problem = out.Problem();
    return r;
  }
  r.records = count;
  r.complete = true;
  return r;
}

long DumpTable(const std::string& table, const std::string& file, const std::string& where,
               const DumpObserver& observer) {
  const DumpResult r = DumpTableFile(table, file, where, observer);
  if (!r.complete) StopBox(r.problem, r.caption);
  return r.records;
}

// ---------------------------------------------------------------- load

namespace {

// ---- value checks

size_t Utf8Length(const std::string& text) {
  size_t n = 0;
  for (unsigned char c : text) {
    if ((c & 0xC0) != 0x80) ++n;
  }
  return n;
}

// Reads `n` digits at `i` into `out`.
bool Digits(const std::string& t, size_t& i, size_t n, int& out) {
  if (i + n > t.size()) return false;
  out = 0;
  for (size_t k = 0; k < n; ++k, ++i) {
    if (t[i] < '0' || t[i] > '9') return false;
    out = out * 10 + (t[i] - '0');
  }
  return true;
}

bool StorageDate(const std::string& t, size_t& i) {
  int y = 0, m = 0, d = 0;
  if (!Digits(t, i, 4, y) || i >= t.size() || t[i++] != '-' || !Digits(t, i, 2, m) || i >= t.size() || t[i++] != '-' ||
      !Digits(t, i, 2, d)) {
    return false;
  }
  return m >= 1 && m <= 12 && d >= 1 && d <= DaysInMonth(y, m);
}

// HH:MM:SS with an optional fraction of a second.
bool StorageTime(const std::string& t, size_t& i) {
  int h = 0, m = 0, s = 0;
  if (!Digits(t, i, 2, h) || i >= t.size() || t[i++] != ':' || !Digits(t, i, 2, m) || i >= t.size() || t[i++] != ':' ||
      !Digits(t, i, 2, s)) {
    return false;
  }
  if (i < t.size() && t[i] == '.') {
    const size_t start = ++i;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i;
    if (i == start) return false;
  }
  return h <= 23 && m <= 59 && s <= 60;
}

// The storage forms the databases give back as text: "YYYY-MM-DD", "HH:MM:SS[.fff]", and the two
// joined by a blank (or 'T'), a time stamp's time being optional and followed by an optional zone.
bool IsStorageDateTime(int typeCode, const std::string& t) {
  size_t i = 0;
  if (typeCode == sqltype::kDate) return StorageDate(t, i) && i == t.size();
  if (typeCode == sqltype::kTime) return StorageTime(t, i) && i == t.size();
  if (!StorageDate(t, i)) return false;
  if (i == t.size()) return true;
  if (t[i] != ' ' && t[i] != 'T') return false;
  ++i;
  if (!StorageTime(t, i)) return false;
  if (i < t.size() && t[i] == 'Z') ++i;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
    int zone = 0;
    ++i;
    if (!Digits(t, i, 2, zone)) return false;
    if (i < t.size() && t[i] == ':') ++i;
    if (i < t.size() && !Digits(t, i, 2, zone)) return false;
  }
  return i == t.size();
}

// Why a value cannot go into its column, or "" when it can. An empty value in a column that is not
// text loads as NULL.
std::string ValueProblem(const Attribute& a, const std::string& value) {
  if (value.empty()) return "";
  if ((a.typeCode == sqltype::kDate || a.typeCode == sqltype::kTime || a.typeCode == sqltype::kTimestamp) &&
      !IsStorageDateTime(a.typeCode, value)) {
    const char* what = a.typeCode == sqltype::kDate ? "date" : a.typeCode == sqltype::kTime ? "time" : "date and time";
    return a.name + ": \"" + value + "\" is not a " + what;
  }
  if (IsNumericSqlType(a.typeCode) && !IsNumberText(value)) { return a.name + ": \"" + value + "\" is not a number"; }
  if (IsText(a.typeCode) && a.typeLength > 0) {
    const size_t length = Utf8Length(value);
    if (length > static_cast<size_t>(a.typeLength)) {
      return a.name + ": the value is " + std::to_string(length) + " characters long; the column takes " +
             std::to_string(a.typeLength);
    }
  }
  return "";
}

// Whether a failure says the database takes no more lines at all (rather than refusing this one):
// a lost connection, a lock held past the busy time-out, a full disk, a read-only database.
bool DatabaseStopped(const TSqlHandle& h, Dialect dialect) {
  const char* state = h.SqlState();
  if (IsConnectionLostState(state)) return true;
  const std::string_view st(state);
  if (dialect == Dialect::SQLite) {
    // The native error is SQLite's result code: BUSY, LOCKED, IOERR, FULL, READONLY, CANTOPEN.
    switch (h.NativeError() & 0xFF) {
      case 5:
      case 6:
      case 8:
      case 10:
      case 13:
      case 14: return true;
    }
    return false;
  }
  if (dialect == Dialect::PostgreSQL) {
    // Insufficient resources (53: disk full, out of memory), lock not available, operator
    // intervention (57), a deadlock or serialization failure.
    return st.substr(0, 2) == "53" || st == "55P03" || st.substr(0, 2) == "57" || st == "40P01" || st == "40001";
  }
  return false;
}

// ---- keys of a batch

// A decimal number in one form: no '+', no leading zeros, no trailing zeros after the point, "0"
// for minus zero. False for a form whose stored value this cannot foresee: an exponent, more
// decimals than the column keeps (it rounds them), more digits than a double tells apart (SQLite
// keeps such numbers as doubles).
bool CanonicalDecimal(std::string_view t, int scale, std::string& out) {
  size_t i = 0;
  bool negative = false;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
  auto digits = [&]() {
    const size_t start = i;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i;
    return t.substr(start, i - start);
  };
  std::string_view whole = digits(), fraction;
  if (i < t.size() && t[i] == '.') {
    ++i;
    fraction = digits();
  }
  if (i != t.size() || (whole.empty() && fraction.empty())) return false;
  while (!whole.empty() && whole.front() == '0') whole.remove_prefix(1);
  while (!fraction.empty() && fraction.back() == '0') fraction.remove_suffix(1);
  if (fraction.size() > static_cast<size_t>(std::max(scale, 0)) || whole.size() + fraction.size() > 15) return false;
  out.clear();
  if (negative && !(whole.empty() && fraction.empty())) out += '-';
  out += whole.empty() ? std::string_view("0") : whole;
  if (!fraction.empty()) {
    out += '.';
    out += fraction;
  }
  return true;
}

// The digits of a date, time or time stamp in storage form, trailing zeros left out (a date alone
// and the same date at midnight give the same digits). False for a form whose stored value this
// cannot foresee: a time zone, a leap second, more than microseconds.
bool DateTimeDigits(int typeCode, std::string_view t, std::string& out) {
  if (typeCode == sqltype::kDate && t.size() > 10) t = t.substr(0, 10);  // bound as 10 characters
  const size_t timeAt = typeCode == sqltype::kTime ? 0 : std::min<size_t>(t.size(), 11);
  if (t.find_first_of("Z+", timeAt) != std::string_view::npos ||
      (typeCode != sqltype::kDate && t.find('-', typeCode == sqltype::kTime ? 0 : 10) != std::string_view::npos)) {
    return false;
  }
  const size_t point = t.find('.');
  if (point != std::string_view::npos && t.size() - point - 1 > 6) return false;
  out.clear();
  for (char c : t) {
    if (c >= '0' && c <= '9') out += c;
  }
  // HH:MM:SS ends with the seconds: "60" would be the next minute.
  const size_t seconds = (point == std::string_view::npos ? t.size() : point);
  if (typeCode != sqltype::kDate && seconds >= 2 && t.substr(seconds - 2, 2) == "60") return false;
  while (!out.empty() && out.back() == '0') out.pop_back();
  return true;
}

// The key by which a batch tells its lines apart and finds the rows its existence test read back:
// values the database takes as equal always give the same key (a number in another form, a text
// in another letter case or with trailing blanks, a date alone and at midnight), so two lines with
// different keys never meet in the database. Values are taken as they are bound: whole numbers by
// their leading digits, floating numbers as doubles. False for a value whose comparison this cannot
// foresee (a null, an exponent, a time zone, another type): its batch then runs line by line.
bool MatchKey(const Attribute& a, const std::string& v, std::string& out) {
  switch (a.typeCode) {
    case sqltype::kInteger:
    case sqltype::kSmallInt:
    case sqltype::kTinyInt: {
      long long n = std::strtoll(v.c_str(), nullptr, 10);
      n = std::clamp<long long>(n, INT32_MIN, INT32_MAX);
      out = std::to_string(n);
      return true;
    }
    case sqltype::kFloat:
    case sqltype::kDouble:
    case sqltype::kReal: {
      char text[64];
      const double d = std::strtod(v.c_str(), nullptr);
      if (!std::isfinite(d)) return false;
      std::snprintf(text, sizeof text, "%a",
                    a.typeCode == sqltype::kReal ? static_cast<double>(static_cast<float>(d)) : d);
      out = text;
      return true;
    }
    case sqltype::kNumeric:
    case sqltype::kDecimal: return CanonicalDecimal(v, a.typeScale, out);
    case sqltype::kChar:
    case sqltype::kVarChar: {
      // Trailing blanks count in some comparisons and not in others (CHAR against VARCHAR).
      if (!v.empty() && v.back() == ' ') return false;
      size_t end = v.size();
      while (end > 0 && v[end - 1] == ' ') --end;
      out.assign(v, 0, end);
      for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      }
      return true;
    }
    case sqltype::kDate:
    case sqltype::kTime:
    case sqltype::kTimestamp: return DateTimeDigits(a.typeCode, v, out);
    default: return false;
  }
}

// The type a PostgreSQL list of key values (VALUES) gives a key column's value, so that it meets
// the column as the value of "column=?" does (a text or date parameter takes the column's type
// there); empty for a column whose values the list cannot carry so.
std::string PostgresKeyType(const Attribute& a) {
  const std::string length = "(" + std::to_string(a.typeLength) + ")";
  switch (a.typeCode) {
    case sqltype::kInteger:
    case sqltype::kSmallInt:
    case sqltype::kTinyInt: return "INTEGER";  // bound as 32-bit integers
    case sqltype::kNumeric:
    case sqltype::kDecimal: return "NUMERIC";  // bound as numbers of any scale
    case sqltype::kChar: return a.typeLength > 0 ? "CHAR" + length : "";
    case sqltype::kVarChar: return a.typeLength > 0 ? "VARCHAR" + length : "";
    case sqltype::kDate: return "DATE";
    case sqltype::kTime: return "TIME";
    case sqltype::kTimestamp: return "TIMESTAMP";
    default: return "";
  }
}

// ---- statements

// The statements of a load, prepared once per text: a value that is empty in a column of a type
// other than text stands for NULL and is written into the text, so there is one text per pattern
// of such values (usually one or two for a whole file). A failure leaves its reason in Error().
class LoadStatements {
 public:
  LoadStatements(TSqlConnection& c, const Entity& e, std::vector<const Attribute*> columns)
      : connection_(c), entity_(e), columns_(std::move(columns)) {
    for (size_t i = 0; i < columns_.size(); ++i) {
      if (i == 0 || columns_[i]->key) keys_.push_back(i);
    }
  }

  // -1: the test failed; 0: no record with the line's key; 1: there is one.
  int Exists(const std::vector<std::string>& values) {
    std::string sql = "select " + columns_[0]->name + " from " + entity_.name + " where ";
    std::vector<size_t> bound;
    for (size_t n = 0; n < keys_.size(); ++n) {
      const size_t i = keys_[n];
      if (n) sql += " and ";
      sql += columns_[i]->name;
      if (IsNull(i, values[i])) {
        sql += " is null";
      } else {
        sql += "=?";
        bound.push_back(i);
      }
    }
    TSqlStatement* st = Statement(sql, TSqlStatement::Rows::AtMostOne);
    if (!st || !Bind(*st, bound, values)) return -1;
    if (!SqlSucceeded(st->Execute())) return Failed(*st), -1;
    const int32_t rc = st->Fetch();
    if (rc != odbc::kNoData && !SqlSucceeded(rc)) Failed(*st);
    st->CloseCursor();
    if (rc == odbc::kNoData) return 0;
    return SqlSucceeded(rc) ? 1 : -1;
  }

  bool Insert(const std::vector<std::string>& values) {
    std::string sql = "insert into " + entity_.name + " (";
    std::string marks;
    std::vector<size_t> bound;
    for (size_t i = 0; i < columns_.size(); ++i) {
      if (i) {
        sql += ',';
        marks += ',';
      }
      sql += columns_[i]->name;
      if (IsNull(i, values[i])) {
        marks += "NULL";
      } else {
        marks += '?';
        bound.push_back(i);
      }
    }
    sql += ") values (" + marks + ")";
    TSqlStatement* st = Statement(sql, TSqlStatement::Rows::Any);
    if (!st || !Bind(*st, bound, values)) return false;
    if (SqlSucceeded(st->Execute())) return true;
    Failed(*st);
    return false;
  }

  // Which lines of a batch hold a key that is stored already, with one query for the whole batch.
  // 1: `stored` tells; 0: this cannot tell exactly (two lines whose keys the database might take
  // as equal, a null key value, a row read back that matches no line): the caller tests line by
  // line; -1: the query failed (Error()).
  int FindStored(const std::vector<const std::vector<std::string>*>& lines, std::vector<char>& stored) {
    stored.assign(lines.size(), 0);
    std::unordered_map<std::string, size_t> byKey;
    std::string key, part;
    for (size_t l = 0; l < lines.size(); ++l) {
      key.clear();
      for (size_t i : keys_) {
        const std::string& v = (*lines[l])[i];
        if (IsNull(i, v) || !MatchKey(*columns_[i], v, part)) return 0;
        key += std::to_string(part.size()) + ':' + part;
      }
      if (!byKey.emplace(key, l).second) return 0;
    }
    std::string sql = "select ";
    for (size_t n = 0; n < keys_.size(); ++n) sql += (n ? "," : "") + columns_[keys_[n]]->name;
    sql += " from " + entity_.name + " where ";
    if (keys_.size() == 1) {
      sql += columns_[keys_[0]]->name + " in (";
      for (size_t l = 0; l < lines.size(); ++l) sql += l ? ",?" : "?";
      sql += ")";
    } else if (connection_.GetDialect() == Dialect::PostgreSQL) {
      // PostgreSQL plans a condition per line slowly (a batch's plan took longer than its work):
      // a list of values is joined to the table at once.
      std::string row;
      for (size_t n = 0; n < keys_.size(); ++n) {
        const std::string type = PostgresKeyType(*columns_[keys_[n]]);
        if (type.empty()) return 0;
        row += (n ? ",CAST(? AS " : "(CAST(? AS ") + type + ")";
      }
      row += ")";
      sql += "(";
      for (size_t n = 0; n < keys_.size(); ++n) sql += (n ? "," : "") + columns_[keys_[n]]->name;
      sql += ") in (values ";
      for (size_t l = 0; l < lines.size(); ++l) sql += (l ? "," : "") + row;
      sql += ")";
    } else {
      for (size_t l = 0; l < lines.size(); ++l) {
        sql += l ? " or (" : "(";
        for (size_t n = 0; n < keys_.size(); ++n) sql += (n ? " and " : "") + columns_[keys_[n]]->name + "=?";
        sql += ")";
      }
    }
    TSqlStatement* st = Statement(sql, TSqlStatement::Rows::Few);
    if (!st) return -1;
    int position = 0;
    for (const std::vector<std::string>* line : lines) {
      for (size_t i : keys_) {
        if (!BindAt(*st, position++, *columns_[i], (*line)[i])) return -1;
      }
    }
    if (!SqlSucceeded(st->Execute())) return Failed(*st), -1;
    int result = 1;
    std::string value;
    int32_t rc = 0;
    while (SqlSucceeded(rc = st->Fetch())) {
      key.clear();
      for (size_t n = 0; n < keys_.size() && result == 1; ++n) {
        if (!SqlSucceeded(st->ReadText(static_cast<int>(n), value))) {
          Failed(*st);
          result = -1;
        } else if (!MatchKey(*columns_[keys_[n]], value, part)) {
          result = 0;
        } else {
          key += std::to_string(part.size()) + ':' + part;
        }
      }
      if (result != 1) break;
      const auto found = byKey.find(key);
      if (found == byKey.end()) {
        result = 0;
        break;
      }
      stored[found->second] = 1;
    }
    if (result == 1 && rc != odbc::kNoData) {
      Failed(*st);
      result = -1;
    }
    st->CloseCursor();
    return result;
  }

  // Inserts the lines with as few statements as the parameter limit allows, several rows to each.
  bool InsertMany(const std::vector<const std::vector<std::string>*>& lines) {
    size_t next = 0;
    while (next < lines.size()) {
      size_t end = next, parameters = 0;
      std::string sql = "insert into " + entity_.name + " (";
      for (size_t i = 0; i < columns_.size(); ++i) sql += (i ? "," : "") + columns_[i]->name;
      sql += ") values ";
      for (; end < lines.size(); ++end) {
        size_t bound = 0;
        for (size_t i = 0; i < columns_.size(); ++i) bound += IsNull(i, (*lines[end])[i]) ? 0 : 1;
        if (end > next && parameters + bound > kMaxParameters) break;
        parameters += bound;
        sql += end > next ? ",(" : "(";
        for (size_t i = 0; i < columns_.size(); ++i) {
          if (i) sql += ',';
          sql += IsNull(i, (*lines[end])[i]) ? "NULL" : "?";
        }
        sql += ')';
      }
      // One statement, prepared again when the text changes (a line with nulls has a text of its
      // own): keeping one per text would keep every batch's parameters.
      if (!many_ || manyText_ != sql) {
        many_ = std::make_unique<TSqlStatement>(connection_);
        manyText_.clear();
        if (!SqlSucceeded(many_->Prepare(sql))) {
          Failed(*many_);
          many_.reset();
          return false;
        }
        manyText_ = sql;
      }
      TSqlStatement* st = many_.get();
      int position = 0;
      for (size_t l = next; l < end; ++l) {
        for (size_t i = 0; i < columns_.size(); ++i) {
          const std::string& v = (*lines[l])[i];
          if (!IsNull(i, v) && !BindAt(*st, position++, *columns_[i], v)) return false;
        }
      }
      if (!SqlSucceeded(st->Execute())) {
        Failed(*st);
        return false;
      }
      next = end;
    }
    return true;
  }

  // The reason of the last failure, and whether it says the database takes no more lines.
  const std::string& Error() const { return error_; }
  bool Stopped() const { return stopped_; }
  void Failed(const TSqlHandle& h) {
    error_ = h.Message();
    if (error_.empty()) error_ = "the database refused the statement";
    stopped_ = DatabaseStopped(h, connection_.GetDialect());
  }
  void ClearError() {
    error_.clear();
    stopped_ = false;
  }

 private:
  bool IsNull(size_t i, const std::string& value) const { return value.empty() && !IsText(columns_[i]->typeCode); }
  // Parameters of one statement at most (SQLite takes 32766, PostgreSQL 65535).
  static constexpr size_t kMaxParameters = 4000;

  bool Bind(TSqlStatement& st, const std::vector<size_t>& bound, const std::vector<std::string>& values) {
    for (size_t n = 0; n < bound.size(); ++n) {
      if (!BindAt(st, static_cast<int>(n), *columns_[bound[n]], values[bound[n]])) return false;
    }
    return true;
  }
  bool BindAt(TSqlStatement& st, int position, const Attribute& a, const std::string& v) {
    const int type = a.typeCode ? a.typeCode : sqltype::kVarChar;
    const uint32_t size =
        static_cast<uint32_t>(std::max<size_t>({static_cast<size_t>(std::max(a.typeLength, 1)), v.size()}));
    if (SqlSucceeded(st.BindParameter(position, type, size, a.typeScale, std::string_view(v)))) return true;
    Failed(st);
    return false;
  }
  TSqlStatement* Statement(const std::string& sql, TSqlStatement::Rows rows) {
    auto& slot = statements_[sql];
    if (!slot) {
      slot = std::make_unique<TSqlStatement>(connection_);
      if (!SqlSucceeded(slot->Prepare(sql, rows))) {
        Failed(*slot);
        slot.reset();
        statements_.erase(sql);
        return nullptr;
      }
    }
    return slot.get();
  }

  TSqlConnection& connection_;
  const Entity& entity_;
  std::vector<const Attribute*> columns_;
  std::vector<size_t> keys_;
  std::map<std::string, std::unique_ptr<TSqlStatement>> statements_;
  std::unique_ptr<TSqlStatement> many_;  // the insert of several rows, for manyText_
  std::string manyText_;
  std::string error_;
  bool stopped_ = false;
};

struct LoadLine {
  long number = 0;  // in the file, from 1
  std::vector<std::string> values;
};

std::string LineText(long number, const std::string& reason) {
  return "line " + std::to_string(number) + ": " + reason;
}

}  // namespace

LoadResult LoadTableFile(const std::string& table, const std::string& file, const DumpObserver& observer) {
  LoadResult r;
  const Entity* e = FindEntity(GlobalModel(), table);
  if (!e) {
    r.caption = "Load Table Function!";
    r.problem = Printf("Unknown table: %s!", table);
    return r;
  }
  std::FILE* in = std::fopen(file.c_str(), "rb");
  if (!in) {
    r.unopened = true;
    r.problem = "Could not open the file " + file + ".";
    return r;
  }
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> closer(in, &std::fclose);
  DumpReader reader(in);
  if (!reader.ReadHeader()) {
    r.problem = "The file " + file + " holds no table name and column line.";
    return r;
  }
  if (!sys::EqualsNoCase(reader.TableName(), e->name)) {
    r.problem = Printf("Table name in file: %s, does not match table specified: %s", reader.FirstLine(), table);
    return r;
  }
  // The column names go into the statements: each must be an attribute of the table.
  std::vector<const Attribute*> columns;
  for (const std::string& name : reader.Columns()) {
    const Attribute* found = nullptr;
    for (const Attribute& a : e->attributes) {
      if (sys::EqualsNoCase(a.name, name)) found = &a;
    }
    if (!found) {
      r.problem = Printf("Column %s in file is not a column of table %s", name, e->name);
      return r;
    }
    columns.push_back(found);
  }
  if (columns.empty()) {
    r.problem = "The file " + file + " names no columns.";
    return r;
  }

  auto connection = Connect();
  if (!connection) {
    r.problem = "Could not connect to the database.";
    return r;
  }
  auto refuse = [&](long line, const std::string& reason) {
    ++r.failed;
    r.failures.push_back(LineText(line, reason));
  };
  bool stopped = false;
  {
    LoadStatements statements(*connection, *e, columns);
    TSqlStatement control(*connection);
    auto exec = [&](const char* sql) {
      if (SqlSucceeded(control.ExecDirect(sql))) return true;
      statements.Failed(control);
      return false;
    };
    auto stop = [&](long line, const std::string& reason) {
      stopped = true;
      r.problem =
          "The load stopped at line " + std::to_string(line) + "; it and the lines after it were not loaded: " + reason;
    };
    // A batch runs first without savepoints. When any of its statements fails (on PostgreSQL that
    // spoils the whole transaction), it is rolled back and run again with a savepoint around each
    // line, so that only the failing lines are left out, each listed with its reason.
    // Returns -2 to ask for the careful run, -1 when the database takes no more lines.
    struct Counts {
      long inserted = 0, present = 0;
    };
    // On SQLite a transaction takes the write lock as it begins (waiting for it up to the busy
    // time-out): one that starts as a reader fails at once, without waiting, when it must turn into
    // a writer after another connection wrote meanwhile.
    const bool sqlite = connection->GetDialect() == Dialect::SQLite;
    auto begin = [&]() {
      if (sqlite) return exec("BEGIN IMMEDIATE");
      if (SqlSucceeded(connection->StartTransaction())) return true;
      statements.Failed(*connection);
      return false;
    };
    auto commit = [&]() {
      if (sqlite) return exec("COMMIT");
      if (SqlSucceeded(connection->Commit())) return true;
      statements.Failed(*connection);
      return false;
    };
    auto rollback = [&]() {
      // The batch's own failure is what is reported; nothing of the batch was committed.
      if (sqlite) {
        (void)control.ExecDirect("ROLLBACK");
      } else {
        (void)connection->Rollback();
      }
    };
    // A statement of the batch failed: it stops the load when the database takes no more lines,
    // else the batch is run again carefully (-2). Nothing of the batch is stored either way.
    auto batchFailed = [&](const std::vector<LoadLine>& batch) {
      const bool databaseStopped = statements.Stopped();
      const std::string reason = statements.Error();
      rollback();
      if (!databaseStopped) return -2;
      stop(batch.front().number, reason);
      return -1;
    };
    // The first run of a batch: one query finds the lines whose key is stored already, and the
    // others go in with a few inserts of many rows each. 1: it cannot tell which lines are stored
    // (see FindStored); the caller goes on line by line in the same transaction.
    auto quickBatch = [&](const std::vector<LoadLine>& batch, Counts& counts) -> int {
      std::vector<const std::vector<std::string>*> lines;
      lines.reserve(batch.size());
      for (const LoadLine& line : batch) lines.push_back(&line.values);
      std::vector<char> stored;
      const int found = statements.FindStored(lines, stored);
      if (found == 0) return 1;
      if (found < 0) return batchFailed(batch);
      std::vector<const std::vector<std::string>*> fresh;
      fresh.reserve(lines.size());
      for (size_t i = 0; i < lines.size(); ++i) {
        if (!stored[i]) fresh.push_back(lines[i]);
      }
      if (!statements.InsertMany(fresh)) return batchFailed(batch);
      if (!commit()) {
        const std::string reason = statements.Error();
        rollback();
        stop(batch.front().number, reason);
        return -1;
      }
      counts.inserted = static_cast<long>(fresh.size());
      counts.present = static_cast<long>(batch.size() - fresh.size());
      return 0;
    };
    auto runBatch = [&](const std::vector<LoadLine>& batch, bool careful, Counts& counts) -> int {
      counts = Counts{};
      statements.ClearError();
      if (!begin()) {
        stop(batch.front().number, statements.Error());
        return -1;
      }
      if (!careful) {
        const int quick = quickBatch(batch, counts);
        if (quick <= 0) return quick;
      }
      std::vector<std::string> lineFailures;
      for (const LoadLine& line : batch) {
        if (careful && !exec("SAVEPOINT varo_load_line")) {
          rollback();
          stop(batch.front().number, statements.Error());
          return -1;
        }
        const int exists = statements.Exists(line.values);
        const bool ok = exists == 0 ? statements.Insert(line.values) : exists == 1;
        if (ok) {
          if (exists == 0)
            ++counts.inserted;
          else
            ++counts.present;
          if (careful && !exec("RELEASE SAVEPOINT varo_load_line")) {
            rollback();
            stop(batch.front().number, statements.Error());
            return -1;
          }
          continue;
        }
        // Nothing of the batch is stored when it stops: it stops at the batch's first line.
        if (!careful || statements.Stopped()) return batchFailed(batch);
        lineFailures.push_back(LineText(line.number, statements.Error()));
        if (!exec("ROLLBACK TO SAVEPOINT varo_load_line") || !exec("RELEASE SAVEPOINT varo_load_line")) {
          rollback();
          stop(batch.front().number, statements.Error());
          return -1;
        }
      }
      if (!commit()) {
        const std::string reason = statements.Error();
        rollback();
        stop(batch.front().number, reason);
        return -1;
      }
      r.failed += static_cast<long>(lineFailures.size());
      for (std::string& f : lineFailures) r.failures.push_back(std::move(f));
      return 0;
    };
    std::vector<LoadLine> batch;
    auto flush = [&]() {
      if (batch.empty()) return true;
      Counts counts;
      int rc = runBatch(batch, false, counts);
      if (rc == -2) rc = runBatch(batch, true, counts);
      batch.clear();
      if (rc < 0) return false;
      r.inserted += counts.inserted;
      r.present += counts.present;
      return true;
    };
    std::vector<std::string> values;
    for (;;) {
      const DumpRead read = reader.Read(values);
      if (read == DumpRead::End) break;
      if (observer.pump && batch.empty()) observer.pump();  // between transactions only
      const long number = reader.RecordLine();
      if (read == DumpRead::Refused) {
        refuse(number, reader.RecordProblem());
        continue;
      }
      if (values.size() != columns.size()) {
        refuse(number,
               std::to_string(values.size()) + " values where the column line names " + std::to_string(columns.size()));
        continue;
      }
      std::string problem;
      for (size_t i = 0; i < columns.size() && problem.empty(); ++i) problem = ValueProblem(*columns[i], values[i]);
      if (!problem.empty()) {
        refuse(number, problem);
        continue;
      }
      batch.push_back(LoadLine{number, std::move(values)});
      if (static_cast<long>(batch.size()) >= kLoadBatchLines && !flush()) break;
    }
    if (!stopped) flush();
  }
  if (!stopped && reader.ReadError()) r.problem = "The file " + file + " could not be read to its end.";
  r.complete = r.problem.empty() && r.failed == 0;
  return r;
}

long LoadTable(const std::string& table, const std::string& file, const DumpObserver& observer) {
  const LoadResult r = LoadTableFile(table, file, observer);
  if (!r.complete && !r.unopened) StopBox(LoadFailureText(file, r), r.caption);
  return r.inserted;
}

std::string LoadFailureText(const std::string& file, const LoadResult& r, size_t lines) {
  std::string text = r.problem;
  if (!r.failures.empty()) {
    if (!text.empty()) text += "\n";
    text += std::to_string(r.failed) + (r.failed == 1 ? " line of " : " lines of ") + file + " could not be loaded:";
    for (size_t i = 0; i < r.failures.size() && i < lines; ++i) text += "\n" + r.failures[i];
    if (r.failures.size() > lines) text += "\n... and " + std::to_string(r.failures.size() - lines) + " more.";
  }
  return text;
}

// ---------------------------------------------------------------- all tables

long DumpAllTables(const std::string& folder, const DumpObserver& observer) {
  ShowWaitCursor(true);
  long total = 0;
  for (const Entity& e : GlobalModel().entities) {
    // An entity without a dump file name has its own name, as in the dialog and the batch
    // subcommands (one shared ".dmp" would hold only the last table).
    total += DumpTable(e.name, JoinPath(folder, DefaultDumpFileName(e.dumpFile.empty() ? e.name : e.dumpFile)), "",
                       observer);
  }
  ShowWaitCursor(false);
  char text[96];
  std::snprintf(text, sizeof text, "%ld records dumped from all tables.", total);
  StopBox(text, "Dump All Tables");
  return total;
}

long LoadAllTables(const std::string& folder, const DumpObserver& observer) {
  ShowWaitCursor(true);
  long total = 0;
  for (const Entity& e : GlobalModel().entities) {
    total +=
        LoadTable(e.name, JoinPath(folder, DefaultDumpFileName(e.dumpFile.empty() ? e.name : e.dumpFile)), observer);
  }
  ShowWaitCursor(false);
  char text[96];
  std::snprintf(text, sizeof text, "%ld records loaded from all tables.", total);
  StopBox(text, "Load All Tables");
  return total;
}

}  // namespace varo
