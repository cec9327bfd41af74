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

// Each escaping exception ends the process with 101 and one report, never through
// std::terminate (which would abort): the report names the thread, the guard's location and the
// exception's text.
TEST(CallbackGuard, AnEscapingExceptionIsReportedAndEndsWith101) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    unsetenv("QEL_BACKTRACE");
    const std::string located = "failed at tests/shell/runtime/callback_guard_test.cpp:";
    EXPECT_EXIT(callback_throwing_runtime_error(), ExitedWithCode(101),
                ::testing::AllOf(HasSubstr("\nthread '"), HasSubstr(") " + located),
                                 HasSubstr(":\nthe handler broke\n")));
    EXPECT_EXIT(callback_throwing_fatal_error(), ExitedWithCode(101),
                ::testing::AllOf(HasSubstr(":\nreported where it was raised\n"),
                                 ::testing::Not(HasSubstr("the handler broke"))));
    EXPECT_EXIT(callback_throwing_something_else(), ExitedWithCode(101),
                HasSubstr(":\nan exception of unknown type left a callback\n"));
}

}  // namespace
