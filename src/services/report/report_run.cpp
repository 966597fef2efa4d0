// The report generator's run: every line ends in end_line(), after the left margin
// at the front of the line buffer; it counts the line and breaks the page when the
// count reaches the form's lines per page.
#include "services/report/report_run.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "services/report/column_reader.h"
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

int shown_decimals(const FormColumn& col) { return std::min(col.decimals, col.width); }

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
    readers_.reserve(f.columns.size());
    for (size_t i = 0; i < f.columns.size(); ++i) {
      any_total_ = any_total_ || f.columns[i].total;
      readers_.emplace_back(c.contents[i], shown_decimals(f.columns[i]));
    }
    cells_.resize(f.columns.size());
    // A detail line stops taking columns once its text passes the line buffer.
    size_t widest = 0;
    for (const FormColumn& col : f.columns) widest = std::max(widest, static_cast<size_t>(col.width));
    line_.assign(margin_.size() + kLineBuffer + 1 + widest + 2, ' ');
    if (req.heading) heading_ = std::string(rtrimmed(value_text(*req.heading)));
  }

  void run() {
    ExprContext& ctx = rt_.expr();
    PlaceScope in_form(ctx, Place::Frm);
    table::Area& area = rt_.db.current();
    while (!area.eof()) {
      if (req_.while_condition && !req_.while_condition()) break;
      if (!req_.filter || req_.filter()) {
        read_cells(ctx);
        record(ctx);
      }
      area.skip(1);
    }
    finish();
  }

 private:
  // ---- the columns of a record ----
  // Columns bound to the current area's record read their fields at their offsets
  // in one copy of the record, where their cells' texts then lie. After any
  // expression (which may move the record, select another area or open another table)
  // the binding is checked again and the fields that follow are copied one by one.
  void read_cells(ExprContext& ctx) {
    const char* record = bound_record(ctx);
    char* copy = nullptr;
    if (record) {
      record_copy_.assign(record, bound_span_);
      copy = record_copy_.data();
    }
    for (size_t i = 0; i < readers_.size(); ++i) {
      ColumnReader& r = readers_[i];
      if (record && r.bound()) {
        cells_[i] = copy ? &r.read_copy(copy) : &r.read_record(record);
        continue;
      }
      cells_[i] = &r.read(ctx);
      if (r.ran_expression()) {
        record = bound_record(ctx);
        copy = nullptr;
      }
    }
  }

  // The current record when columns are bound to it, binding them anew when the
  // current area or its layout changed; null when none is bound.
  const char* bound_record(ExprContext& ctx) {
    FieldAccess* fields = ctx.fields;
    if (!fields) return nullptr;
    const int area = fields->current_area();
    const uint64_t generation = fields->layout_generation(area);
    if (fields != bound_fields_ || area != bound_area_ || generation != bound_generation_) {
      bound_fields_ = fields;
      bound_area_ = area;
      bound_generation_ = generation;
      any_bound_ = false;
      bound_span_ = 0;
      for (ColumnReader& r : readers_) {
        if (!r.bind(ctx)) continue;
        any_bound_ = true;
        bound_span_ = std::max(bound_span_, r.bound_end());
      }
    }
    return any_bound_ ? fields->record_bytes(area) : nullptr;
  }

  void record(ExprContext& ctx) {
    std::string group = c_.has_group ? key_of(c_.group.eval(ctx)) : std::string();
    std::string subgroup = c_.has_subgroup ? key_of(c_.subgroup.eval(ctx)) : std::string();
    if (!started_) {
      for (size_t i = 0; i < cells_.size(); ++i) columns_[i].numeric = cells_[i]->type == Type::Num;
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
    if (!summary_) detail();
    for (size_t i = 0; i < cells_.size(); ++i) {
      if (!f_.columns[i].total || cells_[i]->type != Type::Num) continue;
      for (double& s : columns_[i].sums) s += cells_[i]->number;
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
    const size_t room = kLineBuffer - margin_.size();
    const size_t n = std::min(text.size(), room);
    if (n > 0) std::memcpy(line_text(), text.data(), n);
    end_line(line_text() + n);
  }

  // The line buffer holds the margin once and for all; a line's text follows it.
  char* line_text() { return line_.data() + margin_.size(); }
  size_t line_text_size(const char* end) { return static_cast<size_t>(end - line_text()); }

  // The line from the buffer's start to `end`: cut to the line buffer, ended and counted.
  void end_line(char* end) {
    const size_t n = std::min(static_cast<size_t>(end - line_.data()), kLineBuffer);
    line_[n] = '\r';
    line_[n + 1] = '\n';
    sink_.write(std::string_view(line_.data(), n + 2));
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
    const std::string first = "Page No." + number::str(page_, 6, 0);
    const std::vector<std::string>& heading = heading_lines();
    for (size_t i = 0; i < heading.size(); ++i) emit(i == 0 ? first + heading[0] : heading[i]);
    if (heading.empty()) emit(first);
    emit(date::dtoc(today()));
    title_block();
    in_header_ = false;
  }

  // The heading's lines, the same on every page; the first without the page number
  // that comes in front of it.
  const std::vector<std::string>& heading_lines() {
    if (heading_lines_) return *heading_lines_;
    heading_lines_.emplace();
    const int room = f_.page_width - f_.left_margin - f_.right_margin - 32;
    std::vector<std::string> heading;
    if (room > 1) heading = pieces(heading_, static_cast<size_t>(room), true);
    for (size_t i = 0; i < heading.size(); ++i) {
      const int lead = (room - static_cast<int>(heading[i].size())) / 2 + 1;
      std::string text = i == 0 ? std::string() : std::string(kPageNumberWidth, ' ');
      text.append(static_cast<size_t>(std::max(lead, 0)), ' ');
      text += heading[i];
      heading_lines_->push_back(std::move(text));
    }
    return *heading_lines_;
  }

  void title_block() {
    const bool was = in_header_;
    in_header_ = true;
    for (const std::string& line : title_lines()) emit(line);
    in_header_ = was;
  }

  // The title block's lines, the same on every page: the columns' alignment is
  // settled before the first page starts.
  const std::vector<std::string>& title_lines() {
    if (title_lines_) return *title_lines_;
    std::vector<std::string>& lines = title_lines_.emplace();
    const int cut = std::max(f_.page_width - f_.right_margin, 1);
    const int room = f_.page_width - f_.left_margin - f_.right_margin;
    for (const std::string& piece : pieces(f_.title, static_cast<size_t>(cut), true)) {
      const int lead = (room - static_cast<int>(piece.size())) / 2;
      lines.push_back(std::string(static_cast<size_t>(std::max(lead, 0)), ' ') + piece);
    }
    lines.emplace_back();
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
      lines.push_back(std::move(text));
    }
    lines.emplace_back();
    lines.emplace_back();
    return lines;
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
  // Built in line_ after the margin. A text column is cut into pieces in place: the
  // pieces and what is left over are views of the cell's text, which lives until the
  // next record is read.
  void detail() {
    bool left_over = false;
    rests_.assign(cells_.size(), std::string_view());
    char* at = line_text();
    for (size_t i = 0; i < cells_.size() && line_text_size(at) <= kLineBuffer; ++i) {
      const size_t width = static_cast<size_t>(f_.columns[i].width);
      if (i > 0) *at++ = ' ';
      const Cell& cell = *cells_[i];
      if (cell.type == Type::Num) {
        at = put_number_cell(at, cell.text, width);
        continue;
      }
      std::string_view rest = rtrimmed(cell.text);
      std::string_view piece;
      if (cell.type != Type::Char && cell.type != Type::Memo && rest.size() <= width)
        std::swap(piece, rest);  // a date's or logical's text: no ";" or line end to cut at
      else if (!rest.empty())
        piece = next_piece(rest, width, cell.type != Type::Memo);
      at = put_cell(at, piece, width, columns_[i].numeric);
      rests_[i] = rest;
      left_over = left_over || !rest.empty();
    }
    end_line(at);
    while (left_over) {
      left_over = false;
      at = line_text();
      for (size_t i = 0; i < cells_.size() && line_text_size(at) <= kLineBuffer; ++i) {
        const size_t width = static_cast<size_t>(f_.columns[i].width);
        if (i > 0) *at++ = ' ';
        std::string_view& rest = rests_[i];
        const std::string_view piece =
            rest.empty() ? std::string_view() : next_piece(rest, width, cells_[i]->type != Type::Memo);
        at = put_cell(at, piece, width, columns_[i].numeric);
        left_over = left_over || !rest.empty();
      }
      end_line(at);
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
  std::string line_;  // the margin, then room for the longest line
  std::optional<std::vector<std::string>> heading_lines_, title_lines_;
  std::vector<ColumnReader> readers_;
  const FieldAccess* bound_fields_ = nullptr;  // what the readers are bound to
  int bound_area_ = 0;
  uint64_t bound_generation_ = 0;
  bool any_bound_ = false;
  size_t bound_span_ = 0;           // of the record, up to the end of the last bound field
  std::string record_copy_;         // that part of this record's bytes
  std::vector<const Cell*> cells_;  // this record's, one per column
  std::vector<std::string_view> rests_;
};

}  // namespace

void run_report(Runtime& rt, const Form& form, const CompiledForm& compiled, const ReportRequest& request,
                ReportSink& sink) {
  Run(rt, form, compiled, request, sink).run();
}

}  // namespace kova::report
