#pragma once

// The backtrace switch of fatal-error reports. The environment variable QEL_BACKTRACE asks for a
// backtrace of the failing thread: any value but "0" (or an empty one) turns it on. It is read
// once, on the first report.

#include <string_view>

namespace shell::runtime {

inline constexpr std::string_view kBacktraceVariable = "QEL_BACKTRACE";

// The line written when backtraces are off (ends in a line break).
inline constexpr std::string_view kBacktraceNote =
    "note: run with `QEL_BACKTRACE=1` environment variable to display a backtrace\n";

[[nodiscard]] bool backtraces_requested();

// Writes "stack backtrace:" and the calling thread's frames straight to standard error. Allocates
// nothing of its own, so the failed-allocation handler may use it.
void write_backtrace();

// Writes `text` to standard error with write(2), retrying short writes; allocates nothing.
void write_to_stderr(std::string_view text);

}  // namespace shell::runtime
