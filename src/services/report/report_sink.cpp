// Report output through the program's console and printer streams.
#include "services/report/report_sink.h"

#include "services/print/output.h"

namespace kova::report {

namespace {

constexpr size_t kPieceBytes = 64 * 1024;

// The console's part of a piece: the text without the form feeds sent to the printer.
std::string without_feeds(const std::string& piece, const std::vector<size_t>& feeds) {
  std::string text;
  text.reserve(piece.size());
  size_t from = 0;
  for (size_t at : feeds) {
    text.append(piece, from, at - from);
    from = at + 1;
  }
  text.append(piece, from);
  return text;
}

}  // namespace

void OutputSink::write(std::string_view text) {
  pending_.append(text);
  if (pending_.size() >= kPieceBytes) flush();
}

void OutputSink::form_feed() {
  if (!to_print_) return;
  feeds_.push_back(pending_.size());
  pending_ += '\f';
  if (pending_.size() >= kPieceBytes) flush();
}

void OutputSink::flush() {
  if (pending_.empty()) return;
  // The piece leaves pending_ before it is delivered (a printer error handler may
  // print in turn), and both buffers keep their room for the next piece.
  std::string& piece = delivering_;
  piece.swap(pending_);
  pending_.clear();
  std::vector<size_t>& feeds = delivering_feeds_;
  feeds.swap(feeds_);
  feeds_.clear();
  if (out_.console() || out_.alternate()) {
    // The console side of ? output; SET PRINT must not print it a second time.
    const bool print = out_.print();
    out_.set_print(false);
    struct Restore {
      Output& out;
      bool print;
      ~Restore() { out.set_print(print); }
    } restore{out_, print};
    out_.qqout({Value::chr(feeds.empty() ? piece : without_feeds(piece, feeds))});
  }
  if (to_print_) out_.printer_write(piece);
  piece.clear();
  feeds.clear();
}

}  // namespace kova::report
