#pragma once

// Claiming a download's final name in its folder before the engine writes anything, so that no
// file already there is ever written over or deleted. The name is created exclusively (O_EXCL):
// the first of "agenda.ics", "agenda (1).ics", "agenda (2).ics", ... that does not exist, whose
// partial file "<name>.wkdownload" does not exist either (the engine writes over a partial file
// already there, and keeps a "~" backup of it). The engine is then let write over this empty
// file of ours (its allow-overwrite on): it writes the partial file and moves it in place when
// done. The engine's own exclusive mode is not used because its clean-up after a failure deletes
// whatever is under the final name, which may be the user's own file.

#include <filesystem>
#include <string>
#include <string_view>

#include "shell/support/result.hpp"

namespace shell::downloads {

struct ReservationError {
    // For people: "cannot create the folder \"...\": Permission denied (os error 13)".
    std::string text;
};

// Creates `folder` (with its parents) when it does not exist, then reserves the first free name
// for `safe_name` (a name from safe_download_name) in it; gives the reserved file's path.
[[nodiscard]] Result<std::filesystem::path, ReservationError> reserve_download_path(
    const std::filesystem::path& folder, std::string_view safe_name);

// Removes the reservation at `path` after a download failed or was cancelled: only an empty
// regular file, which is what the reservation (or the engine's write over it) leaves, never a
// file with content and never what a symbolic link points to.
void release_reservation(const std::filesystem::path& path);

}  // namespace shell::downloads
