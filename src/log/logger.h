// LOGGER: the shipping log's entry point - the six log tables opened, the header panel
// drawn, the header browse run over LOGHEAD until Esc, every table closed on leaving.
#pragma once

#include <functional>
#include <string_view>

namespace kova {
class Runtime;
}  // namespace kova

namespace kova::shiplog {

// The browse's window below the header panel and the rules that separate its headings
// (upper half, full, upper half block) and columns (blank, full block, blank).
inline constexpr int kLogBrowseTop = 12, kLogBrowseLeft = 1, kLogBrowseBottom = 19, kLogBrowseRight = 78;
inline constexpr std::string_view kLogHeadingSep = "\xDF\xDB\xDF";
inline constexpr std::string_view kLogColumnSep = " \xDB ";

// The header browse's key handler (FLOG's place): mode and column in, 0 to end the
// browse, 1 to go on, 2 to read the records again. It announces itself (ProcFrame).
using LogKeyHandler = std::function<int(Runtime& rt, int mode, int column)>;

// The part of the handler every log browse shares: in the idle modes (0 to 3) the
// cursor off, the header panel's values and the status row repainted, 1; Esc (read
// from LASTKEY) 0; any other key 1. The full dispatch table is FLOG's (log/flog.h),
// which LOGGER runs with.
int log_idle_keys(Runtime& rt, int mode, int column);

// LOGGER, as the main menu's first entry calls it, with FLOG as the key handler. When
// the log cannot be opened it returns at once, closing whatever it had opened.
void logger(Runtime& rt);
// LOGGER with the header browse's key handler given (a name of its own, so that
// `logger` stays one function the main menu can take by name).
void logger_with(Runtime& rt, const LogKeyHandler& flog);

}  // namespace kova::shiplog
