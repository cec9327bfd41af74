#include "shell/runtime/fatal.hpp"

#include <atomic>
#include <string>

#include "shell/runtime/backtrace.hpp"
#include "shell/runtime/fatal_report.hpp"
#include "shell/runtime/thread_names.hpp"

namespace shell::runtime {

namespace {

// The note on how to ask for a backtrace is written with the first report of the process only.
std::atomic<bool> g_note_written{false};

}  // namespace

void write_fatal_report(std::string_view message, std::source_location where) noexcept {
    try {
        std::string report = "\nthread '" + current_thread_name() + "' (" +
                             std::to_string(current_thread_id()) + ") failed at " +
                             where.file_name() + ":" + std::to_string(where.line()) + ":" +
                             std::to_string(where.column()) + ":\n";
        report += message;
        report += '\n';
        // One write for the whole text, so that reports of two threads do not interleave.
        write_to_stderr(report);
    } catch (...) {
        // Building the text can only fail for want of memory, which ends the process anyway.
        write_to_stderr("\nfatal error (the report could not be built)\n");
    }
    if (backtraces_requested()) {
        write_backtrace();
    } else if (!g_note_written.exchange(true)) {
        write_to_stderr(kBacktraceNote);
    }
}

void fatal(std::string_view message, std::source_location where) {
    write_fatal_report(message, where);
    throw FatalError{};
}

}  // namespace shell::runtime
