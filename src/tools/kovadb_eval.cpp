// kovadb eval: evaluates one expression with no table open, as the program would
// (built-ins, the wall clock, SET EXACT OFF), and prints it as ? shows a value.
#include <iostream>

#include "kovadb_commands.h"
#include "kovadb_common.h"
#include "services/expr/context.h"
#include "services/expr/expression.h"
#include "services/expr/functions.h"
#include "services/files/clock.h"
#include "services/value/error_system.h"
#include "services/value/picture.h"
#include "services/vars/vars.h"

namespace kova::tools {
namespace {

// The words are joined with blanks, so `kovadb eval 1 + 2` works unquoted.
int cmd_eval(const Args& args, std::istream&, std::ostream& out, std::ostream& err) {
  if (args.empty()) return usage(err, "eval EXPR");
  std::string text;
  for (const std::string& a : args) text += (text.empty() ? "" : " ") + a;
  Vars vars;
  Functions funcs;
  ErrorSystem errors;
  SystemClock clock;
  ExprContext ctx(vars, funcs, errors, nullptr, &clock);
  try {
    const Value v = Expression::compile(text).eval(ctx);
    out << picture::display(v) << ' ' << v.type_letter() << '\n';
    return 0;
  } catch (const SyntaxError& e) {
    err << e.text() << '\n';
  } catch (const RuntimeError& e) {
    err << e.description();
    if (!e.subject().empty()) err << ' ' << e.subject();
    err << '\n';
  }
  return kFaults;
}

}  // namespace

const std::vector<TableCommand>& eval_commands() {
  static const std::vector<TableCommand> commands = {{"eval", "eval EXPR", cmd_eval}};
  return commands;
}

std::vector<TableCommand> all_commands() {
  std::vector<TableCommand> all = table_commands();
  for (const TableCommand& c : copy_commands()) all.push_back(c);
  for (const TableCommand& c : eval_commands()) all.push_back(c);
  for (const TableCommand& c : csv_commands()) all.push_back(c);
  for (const TableCommand& c : user_commands()) all.push_back(c);
  return all;
}

}  // namespace kova::tools
