// The pieces every kovadb command shares.
#include "kovadb_common.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <iostream>
#include <ostream>

#include "services/files/io.h"
#include "services/value/error.h"
#include "services/value/picture.h"

namespace kova::tools {

void tell_file_lock_wait(std::ostream& err, const std::string& path) {
  // 600 attempts at 50 ms each come to 30 s; the figure follows the two constants when they
  // change.
  err << "kovadb: another station holds the file lock of " << path << " (it is appending or indexing); waiting up to "
      << kFileLockAttempts * kFileLockWaitMs / 1000 << " s\n";
}

int usage(std::ostream& err, const char* text) {
  err << "usage: kovadb " << text << "\n";
  return kUsage;
}

std::string explain(const RuntimeError& e) {
  std::string text = e.what();
  // The operation's model names its operands _1, _2 ...: a person reads their values.
  for (size_t i = e.operands().size(); i-- > 0;) {
    // Operands go in from the last to the first, so that "_12" is replaced before "_1" could match
    // its beginning. The search resumes after the inserted text, so a value that contains its own
    // mark cannot loop for ever.
    const Value& v = e.operands()[i];
    const std::string shown = v.is_text() ? "\"" + v.text() + "\"" : picture::display(v);
    const std::string mark = "_" + std::to_string(i + 1);
    for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + shown.size()))
      text.replace(at, mark.size(), shown);
  }
  if (e.os_error() != 0) text += ": " + io::Status{e.os_error()}.message();
  return text;
}

void widen_output_pipe(const std::ostream& out) {
  struct stat st {};
  // Comparing addresses tells standard output from other streams, and fstat runs only when they
  // match.
  if (&out != &std::cout || ::fstat(STDOUT_FILENO, &st) != 0 || !S_ISFIFO(st.st_mode)) return;
  ::fcntl(STDOUT_FILENO, F_SETPIPE_SZ, 1 << 20);
}

}  // namespace kova::tools
