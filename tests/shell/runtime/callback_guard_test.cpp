#include "shell/runtime/callback_guard.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

#include "shell/runtime/fatal.hpp"

namespace {

using shell::runtime::guard_callback;
using ::testing::ExitedWithCode;
using ::testing::HasSubstr;

// What a GLib or WebKit callback looks like to the guard: a C function pointer whose body throws.
extern "C" void callback_throwing_runtime_error() {
    guard_callback([] { throw std::runtime_error("the handler broke"); });
}
extern "C" void callback_throwing_fatal_error() {
    guard_callback([] { shell::runtime::fatal("reported where it was raised"); });
}
extern "C" void callback_throwing_something_else() {
    guard_callback([] { throw 7; });
}

// How many reports `text` holds: each starts with an empty line and the thread's header.
MATCHER_P(HoldsReports, count, "holds " + std::to_string(count) + " report(s)") {
    std::size_t found = 0;
    const std::string text = arg;
    for (auto at = text.find("\nthread '"); at != std::string::npos; at = text.find("\nthread '", at + 1)) {
        ++found;
    }
    *result_listener << "holds " << found;
    return found == static_cast<std::size_t>(count);
}

// Each escaping exception ends the process with 101 and one report, never through
// std::terminate (which would abort): the report names the thread, the guard's location and the
// exception's text. A fatal error was reported where it was raised, and is not reported again.
TEST(CallbackGuard, AnEscapingExceptionIsReportedAndEndsWith101) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    unsetenv("QEL_BACKTRACE");
    const std::string located = "failed at tests/shell/runtime/callback_guard_test.cpp:";
    EXPECT_EXIT(callback_throwing_runtime_error(), ExitedWithCode(101),
                ::testing::AllOf(HoldsReports(1), HasSubstr(") " + located),
                                 HasSubstr(":\nthe handler broke\n")));
    EXPECT_EXIT(callback_throwing_fatal_error(), ExitedWithCode(101),
                ::testing::AllOf(HoldsReports(1), HasSubstr(":\nreported where it was raised\n")));
    EXPECT_EXIT(callback_throwing_something_else(), ExitedWithCode(101),
                ::testing::AllOf(HoldsReports(1),
                                 HasSubstr(":\nan exception of unknown type left a callback\n")));
}

}  // namespace
