#pragma once

// What a test reads about the processes a program started: its process tree, which program a
// process runs, its namespaces and the mounts it sees (/proc).

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace qel::e2e {

// Every process whose ancestry reaches `root`, `root` first.
[[nodiscard]] std::vector<pid_t> process_tree(pid_t root);

// The processes of `root`'s tree whose executable has the file name `program`
// ("WebKitWebProcess"), in the order of their ids.
[[nodiscard]] std::vector<pid_t> processes_running(pid_t root, const std::string& program);

// The namespace of `kind` ("mnt", "pid", "net", "user") that `pid` is in: "mnt:[4026531841]".
[[nodiscard]] std::string namespace_of(pid_t pid, const std::string& kind);

// One line of /proc/<pid>/mountinfo.
struct Mount {
    std::string device;  // "major:minor" of the file system
    std::filesystem::path root;         // the folder of that file system mounted here
    std::filesystem::path mount_point;  // where, as the process sees it
    bool read_only = false;
    std::string type;  // "tmpfs", "ext4", ...
};

// The mounts that `pid` sees, in the kernel's order.
[[nodiscard]] std::vector<Mount> mounts_of(pid_t pid);

// The mount that holds `path` among `mounts`: the one on the deepest mount point that is `path` or
// one of its parents (the later of two on the same point). Absent when none is.
[[nodiscard]] std::optional<Mount> mount_holding(const std::vector<Mount>& mounts,
                                                 const std::filesystem::path& path);

}  // namespace qel::e2e
