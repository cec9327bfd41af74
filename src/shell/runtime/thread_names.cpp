#include "shell/runtime/thread_names.hpp"

#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <optional>

namespace shell::runtime {

namespace {

thread_local std::optional<std::string> tls_name;

}  // namespace

void name_current_thread(std::string_view name) {
    tls_name = std::string(name);
    // Linux limits a thread's OS name to 15 bytes and a terminating zero.
    const std::string os_name(name.substr(0, 15));
    pthread_setname_np(pthread_self(), os_name.c_str());
}

std::string current_thread_name() {
    if (tls_name) return *tls_name;
    if (on_main_thread()) return std::string(kMainThreadName);
    return std::string(kUnnamedThreadName);
}

long current_thread_id() { return static_cast<long>(gettid()); }

bool on_main_thread() { return gettid() == getpid(); }

}  // namespace shell::runtime
