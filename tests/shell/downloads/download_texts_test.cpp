/*
 * Checks the French texts shown in the downloads bar, which are sizes, progress and outcomes, and
 * the English log line written when a download fails. The bar's texts may hold no-break spaces, so
 * plain() turns them into ordinary ones before comparing, keeping the expected strings readable.
 */
#include "shell/downloads/download_texts.hpp"

#include <gtest/gtest.h>

namespace shell::downloads {
namespace {

// The bar's texts with their no-break spaces written as plain ones, for reading.
std::string plain(std::string_view text) {
    std::string out;
    for (std::size_t at = 0; at < text.size();) {
        // U+00A0 is two bytes in UTF-8, so the index moves by 2; every other byte is copied alone,
        // so accented letters pass through unchanged.
        if (text.substr(at).starts_with("\u00A0")) {
            out += ' ';
            at += 2;
        } else {
            out += text[at++];
        }
    }
    return out;
}

TEST(DownloadTexts, SizesInFrenchDecimalUnits) {
    struct Row {
        std::uint64_t bytes;
        const char* text;
    };
    const Row rows[] = {
        {0, "0 octet"},     {1, "1 octet"},       {999, "999 octets"}, {1000, "1,0 ko"},
        {12345, "12,3 ko"}, {999999, "999,9 ko"}, {4500000, "4,5 Mo"}, {1200000000, "1,2 Go"},
    };
    // Sizes use decimal units of 1000 with a comma, and "octet" is singular for 0 and 1. 999999
    // bytes is 999.999 ko and reads "999,9 ko", so the tenth is cut, not rounded up to "1000,0".
    for (const Row& row : rows) EXPECT_EQ(plain(size_text(row.bytes)), row.text) << row.bytes;
}

TEST(DownloadTexts, ProgressNamesTheFileWithItsShareOrWhatCameSoFar) {
    // 1200000 of 2900000 is 41.4 %, shown as a whole 41.
    EXPECT_EQ(plain(progress_text("agenda.ics", 1200000, 2900000)),
              "Téléchargement de « agenda.ics » : 41 % (1,2 Mo sur 2,9 Mo)");
    EXPECT_EQ(plain(progress_text("agenda.ics", 0, 2900000)),
              "Téléchargement de « agenda.ics » : 0 % (0 octet sur 2,9 Mo)");
    // Size unknown, or a server that sends more than it announced: what came so far.
    EXPECT_EQ(plain(progress_text("a.zip", 3000, std::nullopt)),
              "Téléchargement de « a.zip » : 3,0 ko reçus");
    // A total of zero is treated as unknown, so only the received size is shown.
    EXPECT_EQ(plain(progress_text("a.zip", 3000, 0)), "Téléchargement de « a.zip » : 3,0 ko reçus");
    // Receiving more than the announced total also falls back to the received size.
    EXPECT_EQ(plain(progress_text("a.zip", 3000, 2000)),
              "Téléchargement de « a.zip » : 3,0 ko reçus");
}

TEST(DownloadTexts, OutcomesSayWhatBecameOfTheFile) {
    // The finished text names the file as given, including its number.
    EXPECT_EQ(plain(finished_text("agenda (1).ics", 512)),
              "Téléchargement terminé : « agenda (1).ics » (512 octets)");
    EXPECT_EQ(plain(failed_text("agenda.ics", DownloadFailure::Network)),
              "Échec du téléchargement de « agenda.ics » : le fichier n'a pas été reçu en entier.");
    EXPECT_EQ(plain(failed_text("agenda.ics", DownloadFailure::Destination)),
              "Échec du téléchargement de « agenda.ics » : il ne peut pas être enregistré dans le "
              "dossier des téléchargements.");
    EXPECT_EQ(plain(failed_text("agenda.ics", DownloadFailure::Cancelled)),
              "Téléchargement annulé : « agenda.ics »");
}

TEST(DownloadTexts, OneLogLineNamesTheFileAndTheReason) {
    // The log line quotes the path, states the failure kind in English and puts the detail in
    // parentheses.
    EXPECT_EQ(failure_log_line("/home/u/Downloads/cut.bin", DownloadFailure::Network,
                               "Connection terminated unexpectedly"),
              "download of \"/home/u/Downloads/cut.bin\" failed, the response did not arrive whole "
              "(Connection terminated unexpectedly); nothing is kept under its name");
    EXPECT_EQ(failure_log_line("agenda.ics", DownloadFailure::Destination,
                               "cannot create the folder \"/x\": Permission denied (os error 13)"),
              "download of \"agenda.ics\" failed, the file cannot be written (cannot create the "
              "folder \"/x\": Permission denied (os error 13)); nothing is kept under its name");
    // For a cancellation the detail is dropped.
    EXPECT_EQ(failure_log_line("/d/a.ics", DownloadFailure::Cancelled, "ignored"),
              "download of \"/d/a.ics\" was cancelled; nothing is kept under its name");
}

}  // namespace
}  // namespace shell::downloads
