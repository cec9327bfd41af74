/*
 * Checks the two text forms of SystemError: debug_text() gives "Os { code, kind, message }", with
 * the kind taken from the errno value and Uncategorized where none applies, and text() gives the
 * message followed by "(os error N)".
 */
#include "shell/runtime/system_error.hpp"

#include <gtest/gtest.h>

#include <cerrno>

namespace {

using shell::runtime::SystemError;

struct Case {
    int code;
    const char* debug_text;
};

TEST(SystemError, DebugTextNamesCodeKindAndMessage) {
    const Case cases[] = {
        {EAGAIN, R"(Os { code: 11, kind: WouldBlock, message: "Resource temporarily unavailable" })"},
        {EACCES, R"(Os { code: 13, kind: PermissionDenied, message: "Permission denied" })"},
        {ENOTDIR, R"(Os { code: 20, kind: NotADirectory, message: "Not a directory" })"},
        {ENOMEM, R"(Os { code: 12, kind: OutOfMemory, message: "Cannot allocate memory" })"},
        {EPROTO, R"(Os { code: 71, kind: Uncategorized, message: "Protocol error" })"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SystemError{.code = c.code}.debug_text(), c.debug_text) << c.code;
    }
}

TEST(SystemError, TextIsTheMessageWithTheCode) {
    EXPECT_EQ(SystemError{.code = EEXIST}.text(), "File exists (os error 17)");
}

}  // namespace
