/*
 * `take` makes the folder, opens it as a directory and takes an exclusive flock without waiting;
 * the resulting `FolderLock` owns that descriptor, and closing it in the destructor releases the
 * lock. A moved-from lock holds -1, so each descriptor is closed by exactly one object.
 */
#include "shell/runtime/folder_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace shell::runtime {

namespace {

// mkdir -p with mode 0700 for each folder it makes; gives 0 or the errno of the first failure.
int make_folder(const std::filesystem::path& folder) {
    // Builds the path one component at a time; EEXIST counts as success even when the existing
    // entry is not a folder, in which case the later O_DIRECTORY open fails.
    std::filesystem::path made;
    for (const auto& part : folder) {
        made /= part;
        if (::mkdir(made.c_str(), 0700) == 0 || errno == EEXIST) continue;
        return errno;
    }
    return 0;
}

}  // namespace

std::string FolderLockError::debug_text() const {
    // Gives "HeldElsewhere" or "Unavailable(...)" wrapping the system error's own debug text.
    if (kind == Kind::HeldElsewhere) return "HeldElsewhere";
    return "Unavailable(" + error.debug_text() + ")";
}

Result<FolderLock, FolderLockError> FolderLock::take(const std::filesystem::path& folder) {
    if (const int failed = make_folder(folder); failed != 0) {
        return Failure{FolderLockError{.kind = FolderLockError::Kind::Unavailable,
                                       .error = SystemError{.code = failed}}};
    }
    const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) {
        return Failure{FolderLockError{.kind = FolderLockError::Kind::Unavailable,
                                       .error = SystemError::last()}};
    }
    // With LOCK_NB a lock held through another open fails with EWOULDBLOCK instead of waiting; any
    // other error counts as Unavailable.
    if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        // errno is captured before close, which could overwrite it.
        const SystemError error = SystemError::last();
        ::close(descriptor);
        return Failure{FolderLockError{.kind = error.code == EWOULDBLOCK
                                                   ? FolderLockError::Kind::HeldElsewhere
                                                   : FolderLockError::Kind::Unavailable,
                                       .error = error}};
    }
    return FolderLock(descriptor);
}

FolderLock::FolderLock(FolderLock&& other) noexcept : descriptor_(other.descriptor_) {
    // Setting the source to -1 keeps its destructor from closing the descriptor this object now
    // owns.
    other.descriptor_ = -1;
}

FolderLock::~FolderLock() {
    if (descriptor_ >= 0) ::close(descriptor_);
}

}  // namespace shell::runtime
