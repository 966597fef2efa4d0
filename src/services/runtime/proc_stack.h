// Names of the running procedures, innermost last: what error texts, help and
// SET KEY procedures are told about "the procedure that was running".
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kova {

class ProcStack {
 public:
  void push(std::string_view name) { names_.emplace_back(name); }
  void pop() {
    if (!names_.empty()) names_.pop_back();
  }
  // The innermost procedure, or "<startup>" before the first one runs.
  std::string_view current() const { return names_.empty() ? std::string_view("<startup>") : names_.back(); }
  // The n-th procedure outward (0 = current); "" past the outermost.
  std::string_view outer(size_t n) const {
    return n < names_.size() ? std::string_view(names_[names_.size() - 1 - n]) : std::string_view();
  }
  size_t depth() const { return names_.size(); }
  void clear() { names_.clear(); }

  // An error thrown past procedures unwinds their frames before anyone reports it:
  // the innermost procedure that was left that way is kept, so the report can still
  // name it. A procedure that starts normally forgets it.
  void note_unwound() {
    if (unwound_.empty() && !names_.empty()) unwound_ = names_.back();
  }
  void forget_unwound() { unwound_.clear(); }
  // The innermost procedure an error unwound, or the current one.
  std::string failed_in() const { return unwound_.empty() ? std::string(current()) : unwound_; }

 private:
  std::vector<std::string> names_;
  std::string unwound_;
};

}  // namespace kova
