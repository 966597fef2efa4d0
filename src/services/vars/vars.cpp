// Memory variables: publics and a stack of private frames, looked up innermost first.
// Names are kept in upper case; lookups of upper-case names allocate nothing.
#include "services/vars/vars.h"

#include "services/files/dos_mask.h"
#include "services/value/text.h"

#include <algorithm>
#include <set>

namespace kova {

namespace {

bool has_lower(std::string_view s) {
  return std::any_of(s.begin(), s.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

// The name as a key: a view of the caller's text when it is already upper case,
// else of an upper-case copy (on the stack for names of ordinary length).
class Key {
 public:
  explicit Key(std::string_view name) {
    if (!has_lower(name)) {
      view_ = name;
    } else if (name.size() <= sizeof small_) {
      for (size_t i = 0; i < name.size(); ++i) small_[i] = text::upper(name[i]);
      view_ = std::string_view(small_, name.size());
    } else {
      large_ = text::upper(name);
      view_ = large_;
    }
  }
  std::string_view view() const { return view_; }

 private:
  char small_[32];
  std::string large_;
  std::string_view view_;
};

}  // namespace

Vars::Vars() { frames_.emplace_back(); }

Value* Vars::find(std::string_view name) { return const_cast<Value*>(static_cast<const Vars*>(this)->find(name)); }

const Value* Vars::find(std::string_view name) const {
  const Key key(name);
  for (auto f = frames_.rbegin(); f != frames_.rend(); ++f) {
    if (f->empty()) continue;
    auto it = f->find(key.view());
    if (it != f->end()) return &it->second;
  }
  auto it = publics_.find(key.view());
  return it == publics_.end() ? nullptr : &it->second;
}

std::string Vars::text_of(std::string_view name) const {
  const Value* v = find(name);
  return v && v->is_text() ? v->text() : std::string();
}

bool Vars::flag_of(std::string_view name) const {
  const Value* v = find(name);
  return v && v->is_logic() && v->truth();
}

double Vars::number_of(std::string_view name) const {
  const Value* v = find(name);
  return v && v->is_num() ? v->number() : 0;
}

void Vars::set(std::string_view name, Value v) {
  if (Value* existing = find(name)) {
    *existing = std::move(v);
    return;
  }
  frames_.back().insert_or_assign(text::upper(name), std::move(v));
}

void Vars::declare_public(std::string_view name) {
  const Key key(name);
  if (publics_.find(key.view()) != publics_.end()) return;
  publics_.emplace(std::string(key.view()), Value::logic(false));
}

void Vars::declare_private(std::string_view name, Value v) {
  frames_.back().insert_or_assign(text::upper(name), std::move(v));
}

void Vars::push_frame() { frames_.emplace_back(); }

void Vars::pop_frame() {
  // The base frame stays: an unbalanced pop must not leave the variables nowhere to live.
  if (frames_.size() > 1) frames_.pop_back();
}

// The running procedures keep their frames (their scope guards pop them later);
// only the variables go.
void Vars::release_all() {
  publics_.clear();
  for (auto& f : frames_) f.clear();
}

void Vars::release(std::string_view name) {
  const Key key(name);
  for (auto f = frames_.rbegin(); f != frames_.rend(); ++f) {
    auto it = f->find(key.view());
    if (it != f->end()) {
      f->erase(it);
      return;
    }
  }
  auto it = publics_.find(key.view());
  if (it != publics_.end()) publics_.erase(it);
}

std::vector<std::string> Vars::matching(std::string_view mask) const {
  std::set<std::string_view> names;
  auto collect = [&](const Table& t) {
    for (const auto& [name, value] : t)
      if (mask_match(mask, name)) names.insert(name);
  };
  collect(publics_);
  for (const Table& f : frames_) collect(f);
  return {names.begin(), names.end()};
}

bool mask_match(std::string_view mask, std::string_view name) { return files::dos_mask_match(mask, name); }

}  // namespace kova
