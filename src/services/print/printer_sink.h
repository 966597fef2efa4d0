// Where printer bytes end up: a file (a port's spool file, a device or a print file),
// a command fed through a pipe, or a destination that could not be named at all.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>
#include <string_view>

#include "services/files/clock.h"
#include "services/files/io.h"

namespace kova::print {

class PrinterSink {
 public:
  virtual ~PrinterSink() = default;
  // Sends one statement's bytes whole, opening the destination on first use (a file
  // opens even for no bytes; a command starts only when there is something to send).
  virtual io::Status write(std::string_view bytes) = 0;
  // Ends the job: closes the file, or lets the command finish and checks its result.
  virtual io::Status finish() = 0;
  // After write() or finish() failed: the bytes a retry must send again. A file needs
  // only the statement that failed; a command has lost its whole job and gets it all
  // again from a fresh start.
  virtual std::string unsent_after_failure(std::string_view failed_chunk) = 0;
  // Ends without reporting anything (the program is leaving).
  virtual void abandon() = 0;
};

// A host file or device. `append` keeps what is there (ports and spool files);
// otherwise the file is created afresh at the first open (print files).
std::unique_ptr<PrinterSink> make_file_sink(std::string host_path, bool append);

// A command run by /bin/sh -c, reading the job on its standard input. A command that
// ends with a non-zero status, closes its input, takes nothing of it for `stall_ms`
// on the clock (as a printer off line would), or does not end within that time once
// the job is over, has failed.
std::unique_ptr<PrinterSink> make_pipe_sink(std::string command, Clock& clock, int64_t stall_ms);
inline constexpr int64_t kPipeStallMs = 30000;

// A destination that cannot be used at all (an unmapped drive, a name no file can
// have): every write fails with `err`.
std::unique_ptr<PrinterSink> make_failed_sink(int err);

}  // namespace kova::print
