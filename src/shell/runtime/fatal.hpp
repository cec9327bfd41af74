#pragma once

// The shell runtime's fatal-error facility. `fatal` writes one report to standard error and then
// throws `FatalError`, which unwinds the failing thread to its top: a thread spawned by
// `runtime::spawn` turns it into a failed outcome, and the program's entry point into exit code 101.
// `FatalError` must never cross a GTK/WebKit callback or any C boundary.

#include <source_location>
#include <string>
#include <string_view>
#include <utility>

#include "shell/support/result.hpp"

namespace shell::runtime {

// Thrown by `fatal` after its report has been written. Carries nothing: the report is the record.
struct FatalError {};

// Writes the report:
//   (empty line)
//   thread '<name>' (<os thread id>) failed at <file>:<line>:<column>:
//   <message>
//   <backtrace when QEL_BACKTRACE asks for one; else, on the first report only, how to ask>
[[noreturn]] void fatal(std::string_view message,
                        std::source_location where = std::source_location::current());

// The message of a failed expectation on an error result comes before ": " and the error's
// debug text.
inline constexpr std::string_view kFailedExpectation = "expected a value, found an error";

// Takes the value out of `result`, or ends the thread with a fatal error whose message is
// kFailedExpectation + ": " + the error's debug text, located at `where`.
template <class T, class E>
T expect(Result<T, E>&& result, std::source_location where = std::source_location::current()) {
    if (!result.ok()) {
        fatal(std::string(kFailedExpectation) + ": " + result.error().debug_text(), where);
    }
    return std::move(result).value();
}

}  // namespace shell::runtime
