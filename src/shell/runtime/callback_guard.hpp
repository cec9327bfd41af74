#pragma once

// The body of every callback the shell hands to GLib, GTK or WebKit runs inside `guard_callback`:
// no exception may unwind into C code. A fatal error (its report already written) or any other
// exception (reported here like a fatal error: thread, location, text) ends the process with
// exit code 101 on the spot, as a fatal error on the main thread does, never through
// std::terminate.

#include <exception>
#include <source_location>
#include <utility>

namespace shell::runtime {

// Writes the report for `exception` (any exception but `FatalError`, whose report is written)
// and ends the process with 101.
[[noreturn]] void end_after_escaped_exception(std::exception_ptr exception,
                                              std::source_location where) noexcept;

template <class Body>
void guard_callback(Body&& body, std::source_location where = std::source_location::current()) noexcept {
    try {
        std::forward<Body>(body)();
    } catch (...) {
        end_after_escaped_exception(std::current_exception(), where);
    }
}

}  // namespace shell::runtime
