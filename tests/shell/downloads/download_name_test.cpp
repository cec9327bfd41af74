/*
 * Tests safe_download_name and numbered_download_name against tables. A suggested name is cut to
 * its last path component, leading dots and surrounding spaces are dropped, and control or
 * non-UTF-8 bytes become underscores. Names longer than kLongestName are cut between characters
 * and keep their extension. Numbered names put " (n)" before the extension while still fitting the
 * limit, with kPartialSuffix added. valid_utf8 confirms that cuts never split a character.
 */
#include "shell/downloads/download_name.hpp"

#include <gtest/gtest.h>

#include <string>

namespace shell::downloads {
namespace {

// Reads each lead byte for a sequence length (below 0x80 one byte, below 0xE0 two, below 0xF0
// three, else four), then requires every following byte to be 10xxxxxx; a sequence running past
// the end fails.
bool valid_utf8(const std::string& text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        if (i + length > text.size()) return false;
        for (std::size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
        }
        i += length;
    }
    return true;
}

TEST(SafeDownloadName, KeepsOnlyAHarmlessLastComponent) {
    using namespace std::string_literals;
    struct Row {
        std::string suggested;
        const char* saved;
    };
    // Names left empty by "..", "" or a trailing separator fall back to "téléchargement". Each
    // refused byte becomes one underscore, so "\xff\xfe" gives two, while the valid two-byte
    // U+0085 gives one.
    const Row rows[] = {
        {"agenda.ics", "agenda.ics"},
        {"../../x", "x"},
        {"../../.bashrc", "bashrc"},
        {"/etc/passwd", "passwd"},
        {"..\\..\\Windows\\win.ini", "win.ini"},
        {".bashrc", "bashrc"},
        {"...hidden.txt", "hidden.txt"},
        {"..", "téléchargement"},
        {"", "téléchargement"},
        {"dir/", "téléchargement"},
        {"  . notes.txt  ", "notes.txt"},
        {"a\0b.txt"s, "a_b.txt"},
        {"line\nbreak\r\t.pdf", "line_break__.pdf"},
        {"bell\x07\x1b[31m.txt", "bell__[31m.txt"},
        {"del\x7f.txt", "del_.txt"},
        {"c1\xc2\x85.txt", "c1_.txt"},           // U+0085, a control character too
        {"bad\xff\xfe.txt", "bad__.txt"},        // not UTF-8
        {"over\xc0\xaf.txt", "over__.txt"},      // an overlong "/" stays no separator
        {"réunion été.ics", "réunion été.ics"},  // UTF-8 kept
        {"README", "README"},                    // no extension
    };
    for (const Row& row : rows) {
        EXPECT_EQ(safe_download_name(row.suggested), row.saved) << row.suggested;
    }
}

TEST(SafeDownloadName, LongNamesAreCutOnCharacterBoundariesKeepingTheirExtension) {
    // A 1000-byte stem must come out exactly kLongestName long and still end in "a.ics", so the
    // cut comes from the stem.
    const std::string long_stem(1000, 'a');
    const auto saved = safe_download_name(long_stem + ".ics");
    EXPECT_EQ(saved.size(), kLongestName);
    EXPECT_TRUE(saved.ends_with("a.ics"));

    // 1,000 two-byte characters: cut between characters, never inside one.
    std::string accented;
    for (int i = 0; i < 1000; ++i) accented += "é";
    // Adding "x" shifts where two-byte boundaries fall, so the lower bound allows one byte lost
    // when a cut would otherwise split "é".
    for (const std::string& name : {accented, accented + ".pdf", "x" + accented}) {
        const auto cut = safe_download_name(name);
        EXPECT_LE(cut.size(), kLongestName);
        EXPECT_GE(cut.size(), kLongestName - 1);
        EXPECT_TRUE(valid_utf8(cut)) << cut;
    }
    EXPECT_TRUE(safe_download_name(accented + ".pdf").ends_with("é.pdf"));

    // A "extension" that is most of the name is no extension: the name is cut from its end.
    const auto dotted = safe_download_name("a." + long_stem);
    EXPECT_EQ(dotted.size(), kLongestName);
    EXPECT_TRUE(dotted.starts_with("a.aaa"));
}

TEST(NumberedDownloadName, AddsTheNumberBeforeTheExtensionAndStaysWithinTheLimit) {
    EXPECT_EQ(numbered_download_name("agenda.ics", 0), "agenda.ics");
    EXPECT_EQ(numbered_download_name("agenda.ics", 1), "agenda (1).ics");
    // Only the last extension counts, and attempt 0 returns the name unchanged; "notes." is
    // treated as having no extension.
    EXPECT_EQ(numbered_download_name("archive.tar.gz", 2), "archive.tar (2).gz");
    EXPECT_EQ(numbered_download_name("README", 3), "README (3)");
    EXPECT_EQ(numbered_download_name("notes.", 1), "notes. (1)");

    std::string accented;
    for (int i = 0; i < 200; ++i) accented += "é";
    const auto longest = safe_download_name(accented + ".ics");
    // The attempts span one, two and four digits, so a full-length name must lose stem bytes to
    // fit " (9999)" before ".ics".
    for (const unsigned attempt : {1u, 9u, 10u, 9999u}) {
        const auto numbered = numbered_download_name(longest, attempt);
        EXPECT_LE(numbered.size(), kLongestName) << attempt;
        EXPECT_TRUE(numbered.ends_with(" (" + std::to_string(attempt) + ").ics")) << numbered;
        EXPECT_TRUE(valid_utf8(numbered)) << numbered;
        // The whole name with the engine's partial suffix still fits a file system name.
        EXPECT_LE(numbered.size() + kPartialSuffix.size(), 255u);
    }
}

}  // namespace
}  // namespace shell::downloads
