#pragma once

// The name a download is saved under, made from the name the site suggests. A site chooses that
// name (Content-Disposition, the address's last segment, `<a download="...">`), so it is taken as
// untrusted text: only its last path component is kept, it never starts with a dot (no hidden or
// "." / ".." names), it holds no control character, and it stays within the file system's 255
// bytes even once the engine appends ".wkdownload" to it while it writes, and " (N)" is added to
// keep it from overwriting a file already there.

#include <cstddef>
#include <string>
#include <string_view>

namespace shell::downloads {

// The engine writes a download to "<name>.wkdownload" and moves it in place when done.
inline constexpr std::string_view kPartialSuffix = ".wkdownload";
// The longest name in bytes, the partial suffix left room for.
inline constexpr std::size_t kLongestName = 255 - kPartialSuffix.size();
// What a download is called when the site suggests nothing usable.
inline constexpr std::string_view kFallbackName = "téléchargement";

// The suggested name made safe: never empty, valid UTF-8, at most kLongestName bytes.
[[nodiscard]] std::string safe_download_name(std::string_view suggested);

// The name of the `attempt`-th try at a free name for `safe_name`: attempt 0 is the name itself,
// attempt n "stem (n).ext" ("agenda (1).ics"; "notes (2)" without an extension), the stem cut on
// a character boundary so that the whole stays within kLongestName bytes.
[[nodiscard]] std::string numbered_download_name(std::string_view safe_name, unsigned attempt);

}  // namespace shell::downloads
