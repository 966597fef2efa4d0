// The report generator's run: every line goes through emit(), which puts the left
// margin in front, counts it and breaks the page when the count reaches the form's
// lines per page.
#include "services/report/report_run.h"

#include <algorithm>

#include "services/report/report_text.h"
#include "services/runtime/runtime.h"
#include "services/value/date.h"
#include "services/value/number.h"

namespace kova::report {

namespace {

constexpr size_t kLineBuffer = 1024;
constexpr size_t kPageNumberWidth = 14;  // "Page No." and six columns

enum Level { kSubgroup, kGroup, kReport };

struct ColumnState {
  bool numeric = false;
  double sums[3] = {0, 0, 0};  // subgroup, group, report
};

class Run {
 public:
  Run(Runtime& rt, const Form& f, const CompiledForm& c, const ReportRequest& req, ReportSink& sink)
      : rt_(rt),
        f_(f),
        c_(c),
        req_(req),
        sink_(sink),
        columns_(f.columns.size()),
        plain_(req.plain || (f.options & kPlainPage)),
        summary_(req.summary || f.summary),
        no_eject_(req.no_eject || (f.options & kNoEjectBefore)),
        margin_(static_cast<size_t>(std::min<int>(f.left_margin, kLineBuffer)), ' ') {
    for (const FormColumn& col : f.columns) any_total_ = any_total_ || col.total;
    cells_.resize(f.columns.size());
    if (req.heading) heading_ = std::string(rtrimmed(value_text(*req.heading)));
  }

  void run() {
    ExprContext& ctx = rt_.expr();
    PlaceScope in_form(ctx, Place::Frm);
    table::Area& area = rt_.db.current();
    std::vector<Value> values(columns_.size());
    while (!area.eof()) {
      if (req_.while_condition && !req_.while_condition()) break;
      if (!req_.filter || req_.filter()) {
        for (size_t i = 0; i < values.size(); ++i) values[i] = c_.contents[i].eval(ctx);
        record(ctx, values);
      }
      area.skip(1);
    }
    finish();
  }

 private:
  void record(ExprContext& ctx, const std::vector<Value>& values) {
    std::string group = c_.has_group ? key_of(c_.group.eval(ctx)) : std::string();
    std::string subgroup = c_.has_subgroup ? key_of(c_.subgroup.eval(ctx)) : std::string();
    if (!started_) {
      for (size_t i = 0; i < values.size(); ++i) columns_[i].numeric = values[i].is_num();
      page_start();
      group_ = group;
      subgroup_ = subgroup;
      if (c_.has_group) {
        group_heading();
        if (c_.has_subgroup) subgroup_heading();
      }
    } else if (c_.has_group && group != group_) {
      group_ = group;
      subgroup_ = subgroup;
      if (c_.has_subgroup) totals(kSubgroup);
      totals(kGroup);
      if (f_.page_per_group && !plain_) new_page();
      emit("");
      group_heading();
      if (c_.has_subgroup) {
        emit("");
        subgroup_heading();
      }
    } else if (c_.has_subgroup && subgroup != subgroup_) {
      subgroup_ = subgroup;
      totals(kSubgroup);
      emit("");
      subgroup_heading();
    }
    if (!summary_) detail(values);
    for (size_t i = 0; i < values.size(); ++i) {
      if (!f_.columns[i].total || !values[i].is_num()) continue;
      for (double& s : columns_[i].sums) s += values[i].number();
    }
    if (f_.double_space && !summary_) emit("");
  }

  void finish() {
    if (!started_) page_start();
    ending_ = true;
    if (c_.has_subgroup) totals(kSubgroup);
    if (c_.has_group) totals(kGroup);
    totals(kReport);
    if ((f_.options & kEjectAfter) && sink_.printer_active()) sink_.form_feed();
  }

  // The text a group value is compared and shown by.
  static std::string key_of(const Value& v) { return std::string(1, v.type_letter()) + value_text(v); }
  static std::string_view shown(const std::string& key) { return rtrimmed(std::string_view(key).substr(1)); }

  // ---- lines and pages ----
  void emit(std::string_view text) {
    line_.assign(margin_);
    line_.append(text.substr(0, kLineBuffer - std::min(kLineBuffer, line_.size())));
    line_ += "\r\n";
    sink_.write(line_);
    ++lines_;
    if (!in_header_ && lines_ >= f_.lines_per_page) {
      lines_ = 0;
      if (sink_.printer_active()) sink_.form_feed();
      ++page_;
      if (!plain_) page_header();
    }
  }

  void page_start() {
    started_ = true;
    page_ = 1;
    lines_ = 0;
    sink_.write("\r\n");
    if (!no_eject_ && sink_.printer_active()) sink_.form_feed();
    if (plain_) {
      in_header_ = true;
      title_block();
      in_header_ = false;
    } else {
      page_header();
    }
  }

  void new_page() {
    if (ending_) return;
    lines_ = 0;
    if (sink_.printer_active()) sink_.form_feed();
    ++page_;
    page_header();
  }

  // A page header's own lines never break the page; a form whose header is longer
  // than its pages breaks after the first line that follows it.
  void page_header() {
    in_header_ = true;
    std::string first = "Page No." + number::str(page_, 6, 0);
    const int room = f_.page_width - f_.left_margin - f_.right_margin - 32;
    std::vector<std::string> heading;
    if (room > 1) heading = pieces(heading_, static_cast<size_t>(room), true);
    for (size_t i = 0; i < heading.size(); ++i) {
      const int lead = (room - static_cast<int>(heading[i].size())) / 2 + 1;
      std::string text = i == 0 ? first : std::string(kPageNumberWidth, ' ');
      text.append(static_cast<size_t>(std::max(lead, 0)), ' ');
      text += heading[i];
      emit(text);
    }
    if (heading.empty()) emit(first);
    emit(date::dtoc(today()));
    title_block();
    in_header_ = false;
  }

  void title_block() {
    const bool was = in_header_;
    in_header_ = true;
    const int cut = std::max(f_.page_width - f_.right_margin, 1);
    const int room = f_.page_width - f_.left_margin - f_.right_margin;
    for (const std::string& piece : pieces(f_.title, static_cast<size_t>(cut), true)) {
      const int lead = (room - static_cast<int>(piece.size())) / 2;
      emit(std::string(static_cast<size_t>(std::max(lead, 0)), ' ') + piece);
    }
    emit("");
    std::vector<std::vector<std::string>> headings;
    size_t rows = 0;
    for (const FormColumn& col : f_.columns) {
      headings.push_back(pieces(col.heading, static_cast<size_t>(col.width), true));
      rows = std::max(rows, headings.back().size());
    }
    for (size_t k = 0; k < rows; ++k) {
      std::string text;
      for (size_t i = 0; i < headings.size(); ++i) {
        if (i > 0) text += ' ';
        const std::string_view piece = k < headings[i].size() ? std::string_view(headings[i][k]) : "";
        append_cell(text, piece, static_cast<size_t>(f_.columns[i].width), columns_[i].numeric);
        if (text.size() > kLineBuffer) break;
      }
      emit(text);
    }
    emit("");
    emit("");
    in_header_ = was;
  }

  DayNumber today() const {
    const LocalTime t = rt_.os.clock.now();
    return date::from_ymd(t.year, t.month, t.day);
  }

  // ---- groups and totals ----
  void group_heading() {
    const size_t room = static_cast<size_t>(std::max(f_.page_width - 6, 0));
    emit("** " + f_.group_heading.substr(0, room) + " " + std::string(shown(group_)));
  }
  void subgroup_heading() {
    const size_t room = static_cast<size_t>(std::max(f_.page_width - 5, 0));
    emit("* " + f_.subgroup_heading.substr(0, room) + " " + std::string(shown(subgroup_)));
  }

  void totals(Level level) {
    static constexpr const char* kLabels[] = {"* Subsubtotal *", "** Subtotal **", "*** Total ***"};
    if (any_total_) {
      emit(kLabels[level]);
      std::string text;
      for (size_t i = 0; i < columns_.size() && text.size() <= kLineBuffer; ++i) {
        const FormColumn& col = f_.columns[i];
        if (i > 0) text += ' ';
        const size_t width = static_cast<size_t>(col.width);
        if (col.total)
          append_number_cell(text, number::str(columns_[i].sums[level], col.width, std::min(col.decimals, col.width)),
                             width);
        else
          text.append(width, ' ');
      }
      emit(text);
    }
    if (level != kReport)
      for (ColumnState& c : columns_) c.sums[level] = 0;
  }

  // ---- detail lines ----
  // A text column's value is cut into pieces in place: the pieces and what is left
  // over are views of the value's own text, which lives as long as the record's values.
  void detail(const std::vector<Value>& values) {
    std::string& text = detail_;
    text.clear();
    bool left_over = false;
    rests_.assign(values.size(), std::string_view());
    for (size_t i = 0; i < values.size() && text.size() <= kLineBuffer; ++i) {
      const FormColumn& col = f_.columns[i];
      const size_t width = static_cast<size_t>(col.width);
      if (i > 0) text += ' ';
      const Value& v = values[i];
      if (v.is_num()) {
        append_number_cell(text, rtrimmed(value_text(v, std::min(col.decimals, col.width))), width);
        continue;
      }
      std::string_view rest;
      if (v.is_text()) {
        rest = rtrimmed(v.text());
      } else {
        cells_[i] = value_text(v);
        rest = rtrimmed(cells_[i]);
      }
      const std::string_view piece =
          rest.empty() ? std::string_view() : next_piece(rest, width, v.type() != Type::Memo);
      append_cell(text, piece, width, columns_[i].numeric);
      rests_[i] = rest;
      left_over = left_over || !rest.empty();
    }
    emit(text);
    while (left_over) {
      left_over = false;
      text.clear();
      for (size_t i = 0; i < values.size() && text.size() <= kLineBuffer; ++i) {
        const size_t width = static_cast<size_t>(f_.columns[i].width);
        if (i > 0) text += ' ';
        std::string_view& rest = rests_[i];
        const std::string_view piece =
            rest.empty() ? std::string_view() : next_piece(rest, width, values[i].type() != Type::Memo);
        append_cell(text, piece, width, columns_[i].numeric);
        left_over = left_over || !rest.empty();
      }
      emit(text);
    }
  }

  Runtime& rt_;
  const Form& f_;
  const CompiledForm& c_;
  const ReportRequest& req_;
  ReportSink& sink_;
  std::vector<ColumnState> columns_;
  const bool plain_, summary_, no_eject_;
  const std::string margin_;
  bool any_total_ = false;
  std::string heading_;
  bool started_ = false, ending_ = false, in_header_ = false;
  int page_ = 1, lines_ = 0;
  std::string group_, subgroup_;
  std::string line_;
  std::vector<std::string> cells_;  // the text of a date or logical value
  std::vector<std::string_view> rests_;
  std::string detail_;
};

}  // namespace

void run_report(Runtime& rt, const Form& form, const CompiledForm& compiled, const ReportRequest& request,
                ReportSink& sink) {
  Run(rt, form, compiled, request, sink).run();
}

}  // namespace kova::report
