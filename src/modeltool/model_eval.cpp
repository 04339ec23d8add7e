// varo-model eval: compiles an expression for an entity of a model file, fills a record with the
// given field values and prints the evaluated text, the way a default or calculated field would get
// it. Model authors use it to try their expressions.
#include <memory>
#include <ostream>

#include "model/model_options.h"
#include "config/ui_hooks.h"
#include "db/connection.h"
#include "db/environment.h"
#include "expr/evaluator.h"
#include "expr/expr_error.h"
#include "expr/expression.h"
#include "model/model.h"
#include "expr/model_expressions.h"
#include "modeltool/model_commands.h"
#include "records/record.h"
#include "values/sql_type.h"

namespace varo {

// Takes the file, entity and expression from the first three arguments that are not an option with
// a value, and every later one must contain '='; "--type" and "--connect" may appear anywhere. A
// trailing "--type" without a value counts as a plain argument. Usage and input errors return 2; a
// failed load or evaluation returns 1.
int ModelEvalCommand(const ToolArgs& args, std::ostream& out, std::ostream& err) {
  constexpr const char* kUsage =
      "usage: varo-model eval FILE.dmd ENTITY 'EXPRESSION' [NAME=VALUE ...] [--type SQLTYPE] "
      "[--connect STRING]\n";
  std::vector<std::string> positional, assignments;
  // The text is evaluated as VARCHAR(8192) unless "--type" names another type.
  std::string typeText = "VARCHAR(8192)", connect;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--type" && i + 1 < args.size()) {
      typeText = args[++i];
    } else if (args[i] == "--connect" && i + 1 < args.size()) {
      connect = args[++i];
    } else if (positional.size() < 3) {
      positional.push_back(args[i]);
    } else if (args[i].find('=') != std::string::npos) {
      assignments.push_back(args[i]);
    } else {
      err << "eval: expected NAME=VALUE, got '" << args[i] << "'\n" << kUsage;
      return 2;
    }
  }
  if (positional.size() != 3) {
    err << kUsage;
    return 2;
  }
  const auto type = ParseSqlType(typeText);
  if (!type) {
    err << "eval: unknown SQL type '" << typeText << "'\n";
    return 2;
  }
  DataModel& model = GlobalModel();
  Hooks().messageBox = [&err](std::string_view text, std::string_view, unsigned) {
    err << text << '\n';
    return mb::kIdOk;
  };
  if (!LoadModel(model, positional[0].c_str())) {
    err << "Unable to load DMD file\n";
    return 1;
  }
  // Runs after loading, so the model's options are in effect before the entity is found and the
  // expression compiled.
  ApplyModelOptions();

  std::unique_ptr<TSqlEnvironment> environment;
  std::unique_ptr<TSqlConnection> connection;
  // The environment and connection live in the unique_ptrs until the function returns. The
  // environment is published through TheEnvironment only while it exists.
  if (!connect.empty()) {
    environment = std::make_unique<TSqlEnvironment>();
    TheEnvironment = environment.get();
    connection = std::make_unique<TSqlConnection>(*environment);
    if (!SqlSucceeded(connection->ConnectDriver(connect, 1))) {
      err << "eval: cannot connect: " << connection->Message() << '\n';
      return 2;
    }
  }

  Entity* entity = FindEntity(model, positional[1]);
  if (!entity) {
    err << "Undefined entity: : " << positional[1] << '\n';
    return 2;
  }
  TExpression expression;
  if (!expression.Compile(*entity, positional[2])) {
    err << FieldExpressionError().text() << '\n';
    return 2;
  }
  TDBRecord record(*entity);
  // Each assignment is split at its first '=', so "Note=a=b" sets Note to "a=b". The first value
  // the record rejects stops the command.
  for (const std::string& a : assignments) {
    const size_t eq = a.find('=');
    record.SetValue(std::string_view(a).substr(0, eq), std::string_view(a).substr(eq + 1));
    if (!record.Ok()) {
      err << RecordErrorText().text() << '\n';
      return 2;
    }
  }
  std::string text;
  // On failure "?" still goes to the output. The expression error is preferred when it has a code;
  // otherwise the record's error text is shown, and an empty message prints nothing.
  if (!EvaluateToText(expression, record, text, type->code, type->length, type->scale)) {
    out << "?\n";
    const std::string& message =
        FieldExpressionError().code() ? FieldExpressionError().text() : RecordErrorText().text();
    if (!message.empty()) err << message << '\n';
    return 1;
  }
  out << text << '\n';
  return 0;
}

}  // namespace varo
