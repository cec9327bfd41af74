// Links the replacement allocation functions; a failed allocation must end the process through
// abort() after its one line.

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <new>
#include <string>

// Under AddressSanitizer a huge malloc must give a null pointer, as the C library's does (the
// sanitizer then writes a warning line of its own first, so the patterns are not anchored at ^).
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }

namespace {

constexpr std::size_t kHuge = std::size_t{1} << 62;
volatile std::size_t g_size = kHuge;
char* volatile g_sink = nullptr;

class AllocationFailure : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(AllocationFailure, NewWritesTheSizeAndTheNoteThenAborts) {
    const auto allocate = [] {
        unsetenv("QEL_BACKTRACE");
        g_sink = new char[g_size];
    };
    EXPECT_EXIT(allocate(), ::testing::KilledBySignal(SIGABRT),
                "(^|\n)memory allocation of 4611686018427387904 bytes failed\n"
                "note: run with `QEL_BACKTRACE=1` environment variable to display a backtrace\n$");
}

TEST_F(AllocationFailure, BacktraceSwitchGivesTheBacktraceInsteadOfTheNote) {
    const auto allocate = [] {
        setenv("QEL_BACKTRACE", "1", 1);
        g_sink = static_cast<char*>(::operator new(g_size, std::align_val_t{64}));
    };
    EXPECT_EXIT(allocate(), ::testing::KilledBySignal(SIGABRT),
                "(^|\n)memory allocation of 4611686018427387904 bytes failed\nstack backtrace:\n");
}

TEST_F(AllocationFailure, NothrowFormsGiveANullPointer) {
    EXPECT_EQ(new (std::nothrow) char[g_size], nullptr);
    EXPECT_EQ(::operator new(g_size, std::align_val_t{64}, std::nothrow), nullptr);
}

TEST_F(AllocationFailure, OrdinaryAllocationsWork) {
    auto* text = new std::string(1000, 'x');
    EXPECT_EQ(text->size(), 1000u);
    delete text;
    auto* aligned = static_cast<char*>(::operator new(100, std::align_val_t{256}));
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(aligned) % 256, 0u);
    ::operator delete(aligned, std::align_val_t{256});
}

}  // namespace
