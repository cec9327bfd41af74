/*
 * Builds the French download-bar texts and the English standard-error line for a download.
 * quoted() wraps a name in guillemets with no-break spaces. size_text picks decimal units and
 * shows one truncated decimal through one_decimal. progress_text shows a percentage only when the
 * expected size is known, non-zero and not exceeded. Otherwise it shows the bytes received so far.
 */
#include "shell/downloads/download_texts.hpp"

namespace shell::downloads {

namespace {

// French typography: a no-break space inside the guillemets and before "%" and ":".
constexpr std::string_view kNoBreak = "\u00A0";

std::string quoted(std::string_view name) {
    return "\u00AB" + std::string(kNoBreak) + std::string(name) + std::string(kNoBreak) + "\u00BB";
}

// One decimal, with a decimal comma; rounded down, so that 999,96 ko never reads "1000,0 ko".
std::string one_decimal(std::uint64_t bytes, std::uint64_t unit) {
    // `unit / 10` is the size of one tenth. For kilo that is 100, so 12345 bytes gives 123 tenths
    // and reads "12,3". The value 999960 gives 9999 tenths, "999,9", never "1000,0".
    const std::uint64_t tenths = bytes / (unit / 10);
    return std::to_string(tenths / 10) + "," + std::to_string(tenths % 10);
}

}  // namespace

std::string size_text(std::uint64_t bytes) {
    constexpr std::uint64_t kilo = 1000;
    constexpr std::uint64_t mega = kilo * 1000;
    constexpr std::uint64_t giga = mega * 1000;
    const std::string space(kNoBreak);
    // Both 0 and 1 take the singular "octet", as in French.
    if (bytes < kilo) return std::to_string(bytes) + space + (bytes < 2 ? "octet" : "octets");
    if (bytes < mega) return one_decimal(bytes, kilo) + space + "ko";
    if (bytes < giga) return one_decimal(bytes, mega) + space + "Mo";
    // Go is the largest unit, so sizes from 1000 Go up read "1000,0 Go" and more.
    return one_decimal(bytes, giga) + space + "Go";
}

std::string progress_text(std::string_view name, std::uint64_t received,
                          std::optional<std::uint64_t> expected) {
    std::string text = "Téléchargement de " + quoted(name) + std::string(kNoBreak) + ": ";
    // A zero expected size would divide by zero, and received above expected would read over 100
    // %, so both fall back to the byte count. For example, 512000 of 1024000 bytes gives "50 %
    // (512,0 ko sur 1,0 Mo)".
    if (expected && *expected > 0 && received <= *expected) {
        // Integer division rounds down, so 99.9 % reads 99 % until every byte has arrived.
        const std::uint64_t percent = received * 100 / *expected;
        return text + std::to_string(percent) + std::string(kNoBreak) + "% (" +
               size_text(received) + " sur " + size_text(*expected) + ")";
    }
    return text + size_text(received) + " reçus";
}

std::string finished_text(std::string_view name, std::uint64_t size) {
    return "Téléchargement terminé" + std::string(kNoBreak) + ": " + quoted(name) + " (" +
           size_text(size) + ")";
}

std::string failed_text(std::string_view name, DownloadFailure failure) {
    const std::string head =
        "Échec du téléchargement de " + quoted(name) + std::string(kNoBreak) + ": ";
    switch (failure) {
        case DownloadFailure::Network:
            return head + "le fichier n'a pas été reçu en entier.";
        case DownloadFailure::Destination:
            return head + "il ne peut pas être enregistré dans le dossier des téléchargements.";
        case DownloadFailure::Cancelled:
            // Cancelled leaves the switch for the text below, as does any value outside the three
            // enumerators.
            break;
    }
    return "Téléchargement annulé" + std::string(kNoBreak) + ": " + quoted(name);
}

std::string failure_log_line(std::string_view file, DownloadFailure failure,
                             std::string_view reason) {
    const std::string what = "download of \"" + std::string(file) + "\" ";
    // The same ending is used for every kind of failure, the cancelled line included.
    const std::string kept = "; nothing is kept under its name";
    switch (failure) {
        case DownloadFailure::Network:
            return what + "failed, the response did not arrive whole (" + std::string(reason) +
                   ")" + kept;
        case DownloadFailure::Destination:
            return what + "failed, the file cannot be written (" + std::string(reason) + ")" + kept;
        case DownloadFailure::Cancelled:
            break;
    }
    return what + "was cancelled" + kept;
}

}  // namespace shell::downloads
