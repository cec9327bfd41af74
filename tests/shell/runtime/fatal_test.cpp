/*
 * Checks the report that fatal() writes to standard error before it throws FatalError: an empty
 * line, a header naming the thread, its id and the call site, then the message, and after the
 * first report of a process either a note or a backtrace. The in-process cases capture standard
 * error around a body that must throw. Whether the note has already been shown is process-wide
 * state, so those cases run as death tests. Each of them ends its child with code 3 so that its
 * output can be read.
 */
#include "shell/runtime/fatal.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <thread>

#include "shell/runtime/stderr_capture.hpp"
#include "shell/runtime/thread_names.hpp"

namespace {

using shell::runtime::fatal;
using shell::runtime::FatalError;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

std::string header(const std::string& thread, long id, const std::source_location& where) {
    return "\nthread '" + thread + "' (" + std::to_string(id) + ") failed at " + where.file_name() +
           ":" + std::to_string(where.line()) + ":" + std::to_string(where.column()) + ":\n";
}

// Runs `body`, which must end in a fatal error, and gives what it wrote to standard error.
template <class F>
std::string report_of(F body) {
    // The capture must exist before `body` runs so that the report lands in its file, and finish()
    // puts standard error back before the text is read.
    qel_test::StderrCapture capture;
    // EXPECT rather than ASSERT, since gtest allows fatal assertions only in functions returning
    // void, and this one returns the text.
    EXPECT_THROW(body(), FatalError);
    return capture.finish();
}

TEST(FatalReport, HeaderNamesTheMainThreadItsIdAndTheRelativeCallSite) {
    // The same location goes to fatal() and to header(), so the expected line and column match the
    // report exactly.
    const auto where = std::source_location::current();
    const std::string text = report_of([&] { fatal("the message", where); });
    // The main thread's id is expected to equal the process id.
    EXPECT_THAT(text, StartsWith(header("main", getpid(), where) + "the message\n"));
    // The file name in the location is expected to be relative, starting at the tests folder, not
    // an absolute path.
    EXPECT_THAT(std::string(where.file_name()), StartsWith("tests/shell/runtime/"));
}

TEST(FatalReport, ThreadsWithoutANameShowThePlaceholder) {
    std::string text;
    std::source_location where;
    long id = 0;
    // A plain std::thread gets no name from the runtime, so its report shows the placeholder. The
    // id and the text are written on that thread and read after join(), which orders those writes
    // before the reads.
    std::thread([&] {
        id = shell::runtime::current_thread_id();
        where = std::source_location::current();
        text = report_of([&] { fatal("from a plain thread", where); });
    }).join();
    // Any thread other than the main one has an id different from the process id.
    EXPECT_NE(id, getpid());
    EXPECT_THAT(text, StartsWith(header("<unnamed>", id, where) + "from a plain thread\n"));
}

// An error type that supplies only debug_text(), which expect() puts after its fixed words.
struct Broken {
    [[nodiscard]] std::string debug_text() const { return "Broken { part: \"wheel\" }"; }
};

TEST(FatalReport, FailedExpectationCarriesTheErrorsDebugText) {
    const auto where = std::source_location::current();
    const std::string text = report_of([&] {
        (void)shell::runtime::expect(shell::Result<int, Broken>(shell::Failure{Broken{}}), where);
    });
    EXPECT_THAT(text, StartsWith(header("main", getpid(), where) +
                                 "expected a value, found an error: Broken { part: \"wheel\" }\n"));
}

TEST(FatalReport, ExpectGivesTheValueAndWritesNothing) {
    qel_test::StderrCapture capture;
    // With a value inside, expect() passes it through, and the capture proves that nothing was
    // written.
    EXPECT_EQ(shell::runtime::expect(shell::Result<int, Broken>(42)), 42);
    EXPECT_EQ(capture.finish(), "");
}

// The note and the backtrace depend on process-wide state, so each case runs in a fresh process.
class FatalReportInFreshProcess : public ::testing::Test {
protected:
    // The "threadsafe" style re-runs the test binary for each death test, so every child starts
    // with the note not yet shown.
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

constexpr const char* kNote =
    "note: run with `QEL_BACKTRACE=1` environment variable to display a backtrace\n";

TEST_F(FatalReportInFreshProcess, OnlyTheFirstReportCarriesTheNote) {
    // Two reports in one child: only the first carries the note, and the second ends the output
    // with just its message. _Exit(3) then ends the child without running any exit handlers.
    const auto twice = [] {
        unsetenv("QEL_BACKTRACE");
        try { fatal("first"); } catch (const FatalError&) {}
        try { fatal("second"); } catch (const FatalError&) {}
        std::_Exit(3);
    };
    EXPECT_EXIT(twice(), ::testing::ExitedWithCode(3),
                ::testing::AllOf(HasSubstr(std::string("first\n") + kNote),
                                 ::testing::EndsWith(":\nsecond\n"),
                                 Not(HasSubstr("stack backtrace"))));
}

TEST_F(FatalReportInFreshProcess, BacktraceSwitchReplacesTheNoteWithABacktrace) {
    // Sets QEL_BACKTRACE to `value` before the first report of the child process.
    const auto with_switch = [](const char* value) {
        setenv("QEL_BACKTRACE", value, 1);
        try { fatal("asked"); } catch (const FatalError&) {}
        std::_Exit(3);
    };
    EXPECT_EXIT(with_switch("1"), ::testing::ExitedWithCode(3),
                ::testing::AllOf(HasSubstr("asked\nstack backtrace:\n"), Not(HasSubstr("note:"))));
    // Any value but "0", here "full", also asks for the backtrace; "0" keeps the note.
    EXPECT_EXIT(with_switch("full"), ::testing::ExitedWithCode(3), HasSubstr("stack backtrace:\n"));
    EXPECT_EXIT(with_switch("0"), ::testing::ExitedWithCode(3),
                ::testing::AllOf(HasSubstr(std::string("asked\n") + kNote),
                                 Not(HasSubstr("stack backtrace"))));
}

}  // namespace
