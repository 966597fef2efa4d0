// Description texts of the error kinds and places, and the routing of each kind to
// the handler that receives it.
#include "services/value/error.h"

#include <algorithm>

namespace kova {

// Each text is a string literal, so the view never dangles and its data() ends in a null byte.
// what() depends on that when it returns data() as a C string, so a text built at run time could
// not be returned here.
std::string_view describe(ErrorKind kind) {
  switch (kind) {
    case ErrorKind::TypeMismatch: return "type mismatch";
    case ErrorKind::ExpressionError: return "expression error";
    case ErrorKind::ZeroDivide: return "zero divide";
    case ErrorKind::SubscriptRange: return "subscript range";
    case ErrorKind::UndefinedIdentifier: return "undefined identifier";
    case ErrorKind::MissingExternal: return "missing EXTERNAL";
    case ErrorKind::NotAnArray: return "not an array";
    case ErrorKind::OpenError: return "open error";
    case ErrorKind::RunError: return "RUN error";
    case ErrorKind::DatabaseRequired: return "database required";
    case ErrorKind::LockRequired: return "lock required";
    case ErrorKind::ExclusiveRequired: return "exclusive required";
    case ErrorKind::FieldNumericOverflow: return "field numeric overflow";
    case ErrorKind::IndexCorrupted: return "index file corrupted";
    case ErrorKind::ZeroLengthKey: return "zero length index key";
    case ErrorKind::PrinterError: return "printer error";
    case ErrorKind::OutOfMemory: return "out of memory";
    case ErrorKind::MultipleErrors: return "multiple errors";
  }
  // Reached only when the value matches no enumerator, for example after a cast from an integer.
  return "unknown error";
}

std::string_view place_text(Place p) {
  switch (p) {
    case Place::Relation: return "relation";
    case Place::Filter: return "filter";
    case Place::Valid: return "VALID";
    case Place::IndexKey: return "index key";
    case Place::Lbl: return ".LBL";
    case Place::Frm: return ".FRM";
    case Place::Macro: return "macro";
    case Place::Locate: return "LOCATE";
  }
  return "";
}

// Places appear in the order in() recorded them, so in(Place::Filter) followed by
// in(Place::Relation) on a zero divide gives "zero divide (in filter, relation)". With no place
// recorded the parentheses are left out altogether.
std::string RuntimeError::description() const {
  std::string out(describe(kind_));
  if (!places_.empty()) {
    out += " (in ";
    for (size_t i = 0; i < places_.size(); ++i) {
      if (i > 0) out += ", ";
      out += place_text(places_[i]);
    }
    out += ')';
  }
  return out;
}

// Only the first two kinds look at in_statement_. A zero divide marked with as_statement() still
// goes to Expr, while a type mismatch marked that way moves from Expr to Misc.
HandlerClass RuntimeError::handler() const {
  switch (kind_) {
    case ErrorKind::TypeMismatch:
    case ErrorKind::ExpressionError: return in_statement_ ? HandlerClass::Misc : HandlerClass::Expr;
    case ErrorKind::ZeroDivide:
    case ErrorKind::SubscriptRange: return HandlerClass::Expr;
    case ErrorKind::UndefinedIdentifier:
    case ErrorKind::MissingExternal:
    case ErrorKind::NotAnArray: return HandlerClass::Undef;
    case ErrorKind::OpenError: return HandlerClass::Open;
    case ErrorKind::RunError: return HandlerClass::Misc;
    case ErrorKind::DatabaseRequired:
    case ErrorKind::LockRequired:
    case ErrorKind::ExclusiveRequired:
    case ErrorKind::FieldNumericOverflow:
    case ErrorKind::IndexCorrupted:
    case ErrorKind::ZeroLengthKey: return HandlerClass::Db;
    case ErrorKind::PrinterError: return HandlerClass::Print;
    case ErrorKind::OutOfMemory:
    case ErrorKind::MultipleErrors: return HandlerClass::Fatal;
  }
  return HandlerClass::Fatal;
}

// Returns the same object so that calls can be chained. New places go at the end, which fixes the
// order description() prints.
RuntimeError& RuntimeError::in(Place p) {
  // An error passing through one place twice (a filter inside a filter) names it once.
  if (std::find(places_.begin(), places_.end(), p) == places_.end()) places_.push_back(p);
  return *this;
}

// The text is assembled in a local string and moved into the mutable what_ at the end. The
// returned pointer belongs to this object: it dies with it, and a later call may invalidate it if
// the subject, places or other parts have changed in between.
const char* RuntimeError::what() const noexcept {
  try {
    // "open error LOGHEAD.DBF (os error 2) [_1 / _2]": enough to find the cause in a log.
    std::string text = description();
    if (!subject_.empty()) text += ' ' + subject_;
    if (os_error_ != 0) text += " (os error " + std::to_string(os_error_) + ')';
    if (!model_.empty()) text += " [" + model_ + ']';
    // Rebuilt only when something changed, so a text already handed out stays valid.
    if (text != what_) what_ = std::move(text);
    return what_.c_str();
  } catch (...) {
    // Building the string can throw when memory runs out, and an exception leaving a noexcept
    // function would terminate the program. The literal from describe() needs no allocation.
    return describe(kind_).data();
  }
}

}  // namespace kova
