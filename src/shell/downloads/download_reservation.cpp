/*
 * Creates the download folder, then tries the numbered names of `safe_name` in turn until one can
 * be created exclusively while its partial file is also absent. The empty file left behind is the
 * reservation, and its path is returned. No state is shared but the file system:
 * reserve_download_path is called before the engine writes, and release_reservation after a
 * failure or cancellation. It deletes the path only while it is still an empty regular file.
 */
#include "shell/downloads/download_reservation.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "shell/downloads/download_name.hpp"
#include "shell/runtime/system_error.hpp"

namespace shell::downloads {

namespace {

// Past this many names taken, something else is wrong with the folder.
constexpr unsigned kMostAttempts = 10000;

// lstat does not follow links, so a dangling symbolic link counts as taken. Any error other than
// ENOENT, such as EACCES, also counts as taken, so a name that cannot be inspected is skipped
// rather than used.
bool exists(const std::filesystem::path& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 || errno != ENOENT;
}

}  // namespace

Result<std::filesystem::path, ReservationError> reserve_download_path(
    const std::filesystem::path& folder, std::string_view safe_name) {
    std::error_code made;
    std::filesystem::create_directories(folder, made);
    if (made) {
        return Failure{ReservationError{"cannot create the folder \"" + folder.string() +
                                        "\": " + runtime::SystemError{made.value()}.text()}};
    }
    for (unsigned attempt = 0; attempt < kMostAttempts; ++attempt) {
        const auto path = folder / numbered_download_name(safe_name, attempt);
        const auto partial = path.string() + std::string(kPartialSuffix);
        // The partial name is checked first because the engine writes over a partial file already
        // there.
        if (exists(partial)) continue;
        // O_EXCL with O_NOFOLLOW fails when anything, a symbolic link included, already has the
        // name, so no existing file is opened.
        const int fd =
            ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd >= 0) {
            ::close(fd);
            return path;
        }
        // The name was taken between tries, or already existed: the next number is tried. Any
        // other error ends the search.
        if (errno == EEXIST) continue;
        const auto error = runtime::SystemError::last();
        return Failure{
            ReservationError{"cannot create \"" + path.string() + "\": " + error.text()}};
    }
    // Reached after attempts 0 to 9999 all found their name taken.
    return Failure{ReservationError{"no free name for \"" + std::string(safe_name) + "\" in \"" +
                                    folder.string() + "\""}};
}

void release_reservation(const std::filesystem::path& path) {
    struct stat info {};
    // st_size == 0 keeps any file with content, and lstat with S_ISREG keeps a symbolic link and
    // its target.
    if (::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size == 0) {
        ::unlink(path.c_str());
    }
}

}  // namespace shell::downloads
