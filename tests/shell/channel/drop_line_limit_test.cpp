/*
 * Checks DropLineLimit, which decides which log lines about dropped page messages get written.
 * Each distinct line has its own one-second window, opened by its first drop: the first five drops
 * in it are written and the rest only counted. The count is reported as one left-out line, either
 * by the next drop after the window ends or by flush once the window is over. next_flush says how
 * long until such a report is due.
 */
#include "shell/channel/drop_line_limit.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace shell::channel {
namespace {

using namespace std::chrono_literals;
using Lines = std::vector<std::string>;

constexpr const char* kKey = "page channel: dropped a call: the invoke key did not match";
constexpr const char* kNotString =
    "page channel: dropped a message that is not a call: the message is not a string";

// Builds the summary line expected for a window; for example, left_out(kKey, 995) for 1000 drops
// of which five were written.
std::string left_out(const char* line, int count) {
    return std::string(line) + " (" + std::to_string(count) + " more times within a second, left out)";
}

// Drops of `line` at `at`, each `apart` after the one before; the lines they write, in order.
Lines drops(DropLineLimit& limit, const char* line, int count, DropLineLimit::Clock::time_point at,
            std::chrono::milliseconds apart = 0ms) {
    Lines out;
    for (int i = 0; i < count; ++i) {
        // One drop can return several lines: a pending summary of the previous window as well as
        // the drop's own line.
        for (auto& written : limit.drop(line, at + apart * i)) out.push_back(std::move(written));
    }
    return out;
}

// A default time point; only offsets from it matter.
const DropLineLimit::Clock::time_point t0{};

TEST(DropLineLimit, AFloodWritesAFewLinesPerSecondAndCountsTheRest) {
    struct Row {
        const char* what;
        std::function<Lines(DropLineLimit&)> run;
        Lines expected;
    };
    const std::vector<Row> rows = {
        {"under the limit every drop is written",
         [](DropLineLimit& l) { return drops(l, kKey, 5, t0); }, Lines(5, kKey)},
        {"over it, the rest is said once the window is over, with the next drop",
         [](DropLineLimit& l) {
             Lines out = drops(l, kKey, 1000, t0);
             // The drop at exactly one second is past the window. It first returns the 995
             // summary, then opens a new window and is written itself.
             for (auto& line : drops(l, kKey, 1, t0 + 1s)) out.push_back(line);
             return out;
         },
         [] {
             Lines expected(5, kKey);
             expected.push_back(left_out(kKey, 995));
             expected.push_back(kKey);
             return expected;
         }()},
        {"the window's last moment still counts in it",
         [](DropLineLimit& l) {
             // Six drops at t0 leave one counted. The seventh, at 999ms, is still inside the
             // window, so nothing more is written and no summary is given yet.
             Lines out = drops(l, kKey, 6, t0);
             for (auto& line : drops(l, kKey, 1, t0 + 999ms)) out.push_back(line);
             return out;
         },
         Lines(5, kKey)},
        {"each reason has its own window",
         [](DropLineLimit& l) {
             // Seven drops of the key line leave two counted, yet the other line's two drops 10ms
             // later are both written because that line has its own window.
             Lines out = drops(l, kKey, 7, t0);
             for (auto& line : drops(l, kNotString, 2, t0 + 10ms)) out.push_back(line);
             return out;
         },
         [] {
             Lines expected(5, kKey);
             expected.push_back(kNotString);
             expected.push_back(kNotString);
             return expected;
         }()},
        {"drops spread out are all written",
         [](DropLineLimit& l) { return drops(l, kKey, 12, t0, 250ms); }, Lines(12, kKey)},
        {"a window that left nothing out says nothing at its end",
         [](DropLineLimit& l) {
             // The flush after five written drops returns nothing, and the drop at 6s is simply
             // written, since nothing was counted.
             Lines out = drops(l, kKey, 5, t0);
             for (auto& line : l.flush(t0 + 5s)) out.push_back(line);
             for (auto& line : drops(l, kKey, 1, t0 + 6s)) out.push_back(line);
             return out;
         },
         Lines(6, kKey)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        DropLineLimit limit;
        EXPECT_EQ(row.run(limit), row.expected);
    }
}

// When the flood stops, no further drop comes to say what was left out: the flush does, once
// the window is over and not before, and only once.
TEST(DropLineLimit, TheFlushSaysWhatWasLeftOutWhenDropsStop) {
    DropLineLimit limit;
    // With no drops recorded there is no flush due.
    EXPECT_EQ(limit.next_flush(t0), std::nullopt);
    (void)drops(limit, kKey, 200000, t0 + 100ms);
    (void)drops(limit, kNotString, 5, t0 + 200ms);
    // The key line's window opened at 100ms and ends at 1100ms, which is 800ms after 300ms.
    EXPECT_EQ(limit.next_flush(t0 + 300ms), 800ms);
    EXPECT_EQ(limit.flush(t0 + 1099ms), Lines{});
    // At 1100ms the window is over: 200000 drops less the five written leaves 199995.
    EXPECT_EQ(limit.flush(t0 + 1100ms), Lines{left_out(kKey, 199995)});
    // The summary has already been given, so a later flush returns nothing.
    EXPECT_EQ(limit.flush(t0 + 5s), Lines{});
    EXPECT_EQ(limit.next_flush(t0 + 5s), std::nullopt);
    // The next drop starts a new window with room in it.
    EXPECT_EQ(drops(limit, kKey, 1, t0 + 6s), Lines{kKey});
}

}  // namespace
}  // namespace shell::channel
