/*
 * Checks spawn(name, stack size, closure), which gives either a handle or a system error. Joining
 * the handle gives the closure's result, or a failure when the closure ended in a fatal error or
 * an exception, which is then reported on standard error under the thread's name. The thread is
 * expected to carry its name both in reports and in the OS, to have at least the requested stack,
 * and to leave the main thread's name as it was.
 */
#include "shell/runtime/spawn.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <unistd.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "shell/runtime/fatal.hpp"
#include "shell/runtime/stderr_capture.hpp"
#include "shell/runtime/thread_names.hpp"

namespace {

using shell::runtime::spawn;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// 8 × 1024 × 1024 = 8388608 bytes.
constexpr std::size_t kEightMiB = 8 * 1024 * 1024;

TEST(Spawn, MovesAMoveOnlyValueInAndTheResultBackOut) {
    auto input = std::make_unique<int>(20);
    // The mutable closure owns a unique_ptr, so spawn must accept move-only callables; 20 + 22
    // gives 42.
    auto handle = spawn("adder", kEightMiB, [owned = std::move(input)]() mutable {
        return std::make_unique<int>(*owned + 22);
    });
    ASSERT_TRUE(handle.ok());
    // join() is called on the handle as an rvalue, taking it over.
    auto result = std::move(handle).value().join();
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(**result, 42);
}

// Collects what the thread observes about itself, so the checks run on the main thread after join.
struct SeenOnThread {
    std::string report_name;
    std::string os_name;
    long id = 0;
    std::size_t stack_size = 0;
};

TEST(Spawn, ThreadCarriesItsNameAndTheRequestedStack) {
    const std::string name = "creates-the-generated-context";
    auto handle = spawn(name, kEightMiB, [] {
        SeenOnThread seen{.report_name = shell::runtime::current_thread_name(), .os_name = {},
                          .id = shell::runtime::current_thread_id(), .stack_size = 0};
        char os_name[16] = {};
        // Linux keeps thread names in 16 bytes including the terminator, so only the first 15
        // characters are expected back.
        pthread_getname_np(pthread_self(), os_name, sizeof os_name);
        seen.os_name = os_name;
        pthread_attr_t attributes;
        // Reads the stack the thread actually got; the check allows it to be larger than
        // requested.
        pthread_getattr_np(pthread_self(), &attributes);
        pthread_attr_getstacksize(&attributes, &seen.stack_size);
        pthread_attr_destroy(&attributes);
        return seen;
    });
    ASSERT_TRUE(handle.ok());
    auto seen = std::move(handle).value().join();
    ASSERT_TRUE(seen.ok());
    EXPECT_EQ(seen->report_name, name);
    EXPECT_EQ(seen->os_name, name.substr(0, 15));
    EXPECT_NE(seen->id, getpid());
    EXPECT_GE(seen->stack_size, kEightMiB);
    EXPECT_EQ(shell::runtime::current_thread_name(), "main");
}

TEST(Spawn, FatalErrorOnTheThreadIsReportedThereAndJoinsAsFailed) {
    qel_test::StderrCapture capture;
    long id = 0;
    // The return type is given since fatal() throws and the body has no return.
    auto handle = spawn("worker-that-fails", kEightMiB, [&id]() -> int {
        id = shell::runtime::current_thread_id();
        shell::runtime::fatal("could not build it");
    });
    ASSERT_TRUE(handle.ok());
    const auto result = std::move(handle).value().join();
    // Read only after join(), so the thread's report has already been written.
    const std::string text = capture.finish();
    EXPECT_FALSE(result.ok());
    EXPECT_THAT(text, StartsWith("\nthread 'worker-that-fails' (" + std::to_string(id) +
                                 ") failed at tests/shell/runtime/spawn_test.cpp:"));
    EXPECT_THAT(text, HasSubstr(":\ncould not build it\n"));
}

TEST(Spawn, ExceptionEscapingTheClosureIsReportedAndJoinsAsFailed) {
    qel_test::StderrCapture capture;
    auto handle = spawn("thrower", kEightMiB, []() -> int { throw std::runtime_error("bad"); });
    ASSERT_TRUE(handle.ok());
    EXPECT_FALSE(std::move(handle).value().join().ok());
    EXPECT_THAT(capture.finish(), HasSubstr("thread 'thrower' ("));
}

TEST(Spawn, ThreadThatCannotBeCreatedGivesTheSystemError) {
    // No system maps a stack of 64 TiB; pthread_create then reports EAGAIN.
    auto handle = spawn("too-big", std::size_t{1} << 46, [] { return 0; });
    ASSERT_FALSE(handle.ok());
    EXPECT_EQ(handle.error().debug_text(),
              "Os { code: 11, kind: WouldBlock, message: \"Resource temporarily unavailable\" }");
}

}  // namespace
