#pragma once

// The names under which fatal-error reports show threads. A thread spawned through
// `runtime::spawn` carries its full name (the OS keeps only 15 bytes of it); the process's main
// thread is "main"; any other thread is shown by a placeholder.

#include <string>
#include <string_view>

namespace shell::runtime {

inline constexpr std::string_view kMainThreadName = "main";
inline constexpr std::string_view kUnnamedThreadName = "<unnamed>";

// Names the calling thread for the reports, and for the OS as far as it allows (its first 15
// bytes). Called once at the top of a spawned thread.
void name_current_thread(std::string_view name);

// The calling thread's name for a report.
[[nodiscard]] std::string current_thread_name();

// The OS's numeric id of the calling thread (gettid).
[[nodiscard]] long current_thread_id();

// Whether the calling thread is the process's main thread (its id is the process id).
[[nodiscard]] bool on_main_thread();

}  // namespace shell::runtime
