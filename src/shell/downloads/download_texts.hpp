#pragma once

// What the window's download bar says (in French, as the rest of what the user reads in the
// window) and the one line a failed download writes to standard error (in English, as the
// shell's other lines).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace shell::downloads {

// Why a download ended without its file.
enum class DownloadFailure {
    Network,      // the response failed or stopped before its end (an HTTP error, a cut connection)
    Destination,  // the file could not be created or written in the folder
    Cancelled,    // cancelled before its end
};

// While it runs: the name, the share received when the size is known, else what has come so far.
[[nodiscard]] std::string progress_text(std::string_view name, std::uint64_t received,
                                        std::optional<std::uint64_t> expected);
[[nodiscard]] std::string finished_text(std::string_view name, std::uint64_t size);
[[nodiscard]] std::string failed_text(std::string_view name, DownloadFailure failure);

// The line for standard error: `file` names the file (its path once one was reserved), `reason`
// is the engine's or the system's own words.
[[nodiscard]] std::string failure_log_line(std::string_view file, DownloadFailure failure,
                                           std::string_view reason);

// A size in French decimal units: "512 octets", "12,3 ko", "4,5 Mo", "1,2 Go".
[[nodiscard]] std::string size_text(std::uint64_t bytes);

}  // namespace shell::downloads
