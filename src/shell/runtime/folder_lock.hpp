#pragma once

// One process at a time on a folder: an advisory lock (flock(2)) on the folder itself, held from
// `take` until the lock is destroyed or the process ends. The folder's descriptor is
// close-on-exec, so the programs the process starts (WebKit's own processes among them) never
// hold the lock after it. Nothing is written into the folder.

#include <filesystem>
#include <string>

#include "shell/runtime/system_error.hpp"
#include "shell/support/result.hpp"

namespace shell::runtime {

struct FolderLockError {
    enum class Kind {
        HeldElsewhere,  // another open of the folder holds the lock: another process uses it
        Unavailable,    // the folder cannot be made, opened or locked (`error` says why)
    };
    Kind kind = Kind::Unavailable;
    SystemError error;

    // `HeldElsewhere`, `Unavailable(Os { code: 20, ... })`
    [[nodiscard]] std::string debug_text() const;
};

class FolderLock {
public:
    // Makes the folder when it is missing (with its missing parents, mode 0700), then takes the
    // lock without waiting.
    [[nodiscard]] static Result<FolderLock, FolderLockError> take(const std::filesystem::path& folder);

    FolderLock(FolderLock&& other) noexcept;
    FolderLock& operator=(FolderLock&&) = delete;
    FolderLock(const FolderLock&) = delete;
    ~FolderLock();

private:
    explicit FolderLock(int descriptor) : descriptor_(descriptor) {}
    int descriptor_ = -1;
};

}  // namespace shell::runtime
