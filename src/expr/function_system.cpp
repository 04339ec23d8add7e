// Conditional, conversion and system functions: IFNULL, IF, CONVERT, USER, DATABASE, GETLOGINID,
// GETLOGINNAME, QUERY, and the procedures DISPLAYERROR, MESSAGEBEEP, EXECUTE and SENDMAIL.
#include <memory>

#include "config/connection_settings.h"
#include "config/mail_hook.h"
#include "config/ui_hooks.h"
#include "db/connection.h"
#include "db/environment.h"
#include "db/statement.h"
#include "expr/evaluator.h"
#include "expr/expr_error.h"
#include "expr/expression_record.h"
#include "expr/functions.h"
#include "expr/symbols.h"
#include "model/model.h"
#include "sys/process.h"
#include "sys/text_compare.h"
#include "values/scratch_string.h"

namespace varo {
namespace {

using sys::StartsWithNoCase;

// CONVERT(a, type): the type is a name, with an optional "SQL_" or "MSQL_" prefix.
bool Convert(TExprValue& a, const std::string& written, TExprValue& out) {
  std::string_view type = written;
  if (StartsWithNoCase(type, "MSQL_")) {
    type.remove_prefix(5);
  } else if (StartsWithNoCase(type, "SQL_")) {
    type.remove_prefix(4);
  }
  auto is = [&](const char* name) { return NamesEqual(type, name); };
  if (is("VARCHAR") || is("CHAR") || is("DATE") || is("TIME") || is("TIMESTAMP")) {
    out.SetText(a.ToText());
  } else if (is("INTEGER") || is("SMALLINT") || is("TINYINT") || is("BIT")) {
    out.SetInteger(a.ToInteger());
  } else if (is("REAL") || is("FLOAT") || is("DOUBLE")) {
    out.SetReal(a.ToReal());
  } else if (is("DECIMAL") || is("NUMERIC")) {
    if (a.type() != TExprValue::kText) {
      out = a;
    } else if (a.text().find('.') != std::string::npos) {
      out.SetReal(a.ToReal());
    } else {
      out.SetInteger(a.ToInteger());
    }
  } else {
    FieldExpressionError().Set(exprerr::kUnknownSqlType, written);
    return false;
  }
  return true;
}

// QUERY(a): the first column of the first row of the statement a, or the empty text.
bool Query(const TExpression& x, ExpressionRecord& r, const TExprNode* n, TExprValue& out) {
  out.SetText("");
  TExprValue a;
  if (!detail::Arg(x, r, n, 0, a)) return false;
  if (!TheEnvironment) return true;  // no database: no row
  // The statement may write any table: an import's batch keeps no row it read before it.
  r.OutsideWrite();
  std::unique_ptr<TSqlConnection> connection =
      OpenWorkConnection(*TheEnvironment, 1, GlobalConnectionSettings().databaseName);
  if (!SqlSucceeded(*connection)) return true;
  TSqlStatement statement(*connection);
  if (SqlSucceeded(statement.ExecDirect(a.ToText())) && statement.Fetch() == 0) {
    ScratchString value;
    // A value the driver cannot read leaves the text empty (GetText writes a 0 first): the
    // function gives the empty text, as for no row.
    (void)statement.GetText(0, value.data(), ScratchString::capacity());
    out.SetText(value.c_str());
  }
  statement.CloseCursor();
  return true;
}

}  // namespace

bool RunExternalCommand(const std::string& command, const std::string args[5]) {
  std::string line = command;
  for (int i = 0; i < 5 && !args[i].empty(); ++i) line += " \"" + args[i] + "\"";
  const sys::ProcessResult result = sys::StartProgram(line, sys::WaitMode::UntilExit);
  if (!result.started) {
    ShowMessageBox("Could not run the external command " + line + ".", "Execute error!", mb::kOk | mb::kIconStop);
    return false;
  }
  return true;
}

namespace detail {

bool SystemFunction(const TExpression& x, ExpressionRecord& r, const TExprNode* n, TExprValue& out, bool& ok) {
  TExprValue a;
  auto arg = [&](int i, TExprValue& v) { return Arg(x, r, n, i, v); };
  ok = false;
  switch (n->op) {
    case op::kIfNull:
      if (!arg(0, a)) return true;
      if (!a.ToText().empty()) {
        out = a;
        break;
      }
      if (!arg(1, out)) return true;
      break;
    case op::kIf:
      if (!arg(0, a)) return true;
      if (!arg(a.ToInteger() != 0 ? 1 : 2, out)) return true;
      break;
    case op::kConvert: {
      if (!arg(0, a)) return true;
      const TExprNode* type = n->Argument(1);
      if (!type || !Convert(a, type->text, out)) return true;
      break;
    }
    case op::kUser: out.SetText(GlobalModel().defaultUser); break;
    case op::kDatabase: out.SetText(GlobalModel().reportDatabase); break;
    case op::kGetLoginId: out.SetText(CurrentLogin().userId); break;
    case op::kGetLoginName: out.SetText(CurrentLogin().staffName); break;
    case op::kQuery: ok = Query(x, r, n, out); return true;
    case op::kDisplayError:
      if (!arg(0, a)) return true;
      break;
    case op::kMessageBeep:
      if (!arg(0, a)) return true;
      if (Hooks().beep) Hooks().beep(static_cast<unsigned>(a.ToInteger()));
      break;
    case op::kExecute: {
      if (!arg(0, a)) return true;
      std::string args[5];
      for (int i = 1; i <= 5 && i < n->integer; ++i) {
        TExprValue v;
        if (!arg(i, v)) break;
        args[i - 1] = v.ToText();
      }
      r.OutsideWrite();  // the command may write the database
      // A command that cannot run shows its own box; the expression does not look at the outcome.
      (void)RunExternalCommand(a.ToText(), args);
      break;
    }
    case op::kSendMail: {
      // The recipients, subject and body must evaluate; the attachment is empty when it fails.
      TExprValue b, c, d;
      if (!arg(0, a) || !arg(1, b) || !arg(2, c)) return true;
      std::string attachment;
      if (3 < n->integer && arg(3, d)) attachment = d.ToText();
      // The mail service tells the user how it went; the expression does not look at the outcome.
      (void)SendMailRequest({a.ToText(), b.ToText(), c.ToText(), attachment});
      break;
    }
    default: return false;
  }
  ok = true;
  return true;
}

}  // namespace detail
}  // namespace varo
