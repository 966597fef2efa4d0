// Where a report's lines go: the console and printer streams of the program, or any
// other destination a caller gives (a string in tests and benchmarks).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kova {
class Output;
}

namespace kova::report {

class ReportSink {
 public:
  virtual ~ReportSink() = default;
  // Report text, line ends included.
  virtual void write(std::string_view text) = 0;
  // A form feed; only printer output takes one.
  virtual void form_feed() = 0;
  virtual bool printer_active() const = 0;
  // Everything written so far is delivered.
  virtual void flush() {}
};

// The console stream (with the alternate file when that is on) and, for TO PRINT,
// the printer. Lines and form feeds are gathered and delivered 64 KB at a time, so a
// large report costs few writes; a printer error then concerns that piece. The form
// feeds go to the printer only.
class OutputSink : public ReportSink {
 public:
  OutputSink(Output& out, bool to_print) : out_(out), to_print_(to_print) {}
  void write(std::string_view text) override;
  void form_feed() override;
  bool printer_active() const override { return to_print_; }
  void flush() override;

 private:
  Output& out_;
  bool to_print_;
  std::string pending_;
  std::string delivering_;
  std::vector<size_t> feeds_, delivering_feeds_;  // where the form feeds are in each
};

// Gathers the report in a string (printer output when `printer`).
class StringSink : public ReportSink {
 public:
  explicit StringSink(bool printer = true) : printer_(printer) {}
  void write(std::string_view text) override { text_.append(text); }
  void form_feed() override {
    if (printer_) text_ += '\f';
  }
  bool printer_active() const override { return printer_; }
  const std::string& text() const { return text_; }

 private:
  bool printer_;
  std::string text_;
};

}  // namespace kova::report
