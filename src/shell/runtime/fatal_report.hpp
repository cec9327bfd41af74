#pragma once

// The report half of `fatal`, for code that must report a fatal error without unwinding (the top
// of a spawned thread, which turns an escaping exception into a failed outcome).

#include <source_location>
#include <string_view>

namespace shell::runtime {

// Writes one fatal-error report for the calling thread to standard error, as `fatal` does.
void write_fatal_report(std::string_view message, std::source_location where) noexcept;

}  // namespace shell::runtime
