/*
 * Reads what /proc shows about processes. process_tree takes one snapshot of every process's
 * parent and grows a root's descendants from it, and processes_running filters that tree by
 * executable name. namespace_of and mounts_of read one process's ns links and mountinfo, and
 * mount_holding picks from that mount list the one that covers a path. Each call reads /proc
 * afresh.
 */
#include "e2e/harness/processes.hpp"

#include <unistd.h>

#include <algorithm>
#include <iterator>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace qel::e2e {

namespace {

std::filesystem::path proc(pid_t pid) { return std::filesystem::path("/proc") / std::to_string(pid); }

// mountinfo writes space, tab, newline and backslash in paths as octal escapes ("\040").
std::string unescape(const std::string& field) {
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        // A backslash followed by at least three characters reads those three as octal:
        // "/mnt/a\040b" becomes "/mnt/a b".
        if (field[i] == '\\' && i + 3 < field.size()) {
            out += static_cast<char>(std::stoi(field.substr(i + 1, 3), nullptr, 8));
            i += 3;
        } else {
            out += field[i];
        }
    }
    return out;
}

bool is_within(const std::filesystem::path& path, const std::filesystem::path& folder) {
    // Compares whole path components, so "/home/u" is within "/home" but "/homes" is not.
    const auto [end, ignored] = std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
    return end == folder.end();
}

}  // namespace

std::vector<pid_t> process_tree(pid_t root) {
    std::map<pid_t, pid_t> parent_of;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename();
        // Only numeric entries are processes. A process that ended after the listing gives an
        // empty line with no ')' and is skipped.
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        std::getline(stat, line);
        // The command name in parentheses may hold spaces and parentheses: read after the last.
        const auto close = line.rfind(')');
        if (close == std::string::npos) continue;
        // Skipping ") " leaves the state letter, then the parent id.
        std::istringstream rest(line.substr(close + 2));
        char state = 0;
        pid_t parent = 0;
        rest >> state >> parent;
        parent_of[std::stoi(name)] = parent;
    }
    std::vector<pid_t> tree{root};
    std::set<pid_t> seen{root};
    // Passes repeat until one adds nothing, because the map runs in id order and a child may have
    // a smaller id than its parent. With root 100, child 120 and grandchild 110, the first pass
    // adds 120 and only the second adds 110.
    for (bool grew = true; grew;) {
        grew = false;
        for (const auto& [pid, parent] : parent_of) {
            if (seen.contains(parent) && seen.insert(pid).second) {
                tree.push_back(pid);
                grew = true;
            }
        }
    }
    return tree;
}

std::vector<pid_t> processes_running(pid_t root, const std::string& program) {
    std::vector<pid_t> found;
    for (const pid_t pid : process_tree(root)) {
        std::error_code error;
        // Processes whose exe link cannot be read, such as ones that have ended, are left out.
        const auto executable = std::filesystem::read_symlink(proc(pid) / "exe", error);
        if (!error && executable.filename() == program) found.push_back(pid);
    }
    // The tree lists processes in the order they were found, so they are sorted by id here.
    std::sort(found.begin(), found.end());
    return found;
}

std::string namespace_of(pid_t pid, const std::string& kind) {
    std::error_code error;
    // An unreadable link gives an empty string.
    return std::filesystem::read_symlink(proc(pid) / "ns" / kind, error).string();
}

std::vector<Mount> mounts_of(pid_t pid) {
    std::vector<Mount> mounts;
    std::ifstream info(proc(pid) / "mountinfo");
    std::string line;
    while (std::getline(info, line)) {
        // id parent major:minor root mount-point options [optional...] - type source super-options
        std::istringstream fields(line);
        std::string id, parent, device, root, mount_point, options;
        fields >> id >> parent >> device >> root >> mount_point >> options;
        std::string field;
        // The optional fields vary in number, so everything up to "-" is skipped to reach the
        // type; the source and super options are not kept.
        while (fields >> field && field != "-") {
        }
        std::string type;
        fields >> type;
        std::istringstream each(options);
        bool read_only = false;
        // Only the per-mount options set read_only.
        for (std::string option; std::getline(each, option, ',');) read_only |= option == "ro";
        mounts.push_back(Mount{.device = device,
                               .root = unescape(root),
                               .mount_point = unescape(mount_point),
                               .read_only = read_only,
                               .type = type});
    }
    return mounts;
}

std::optional<Mount> mount_holding(const std::vector<Mount>& mounts,
                                   const std::filesystem::path& path) {
    std::optional<Mount> holding;
    for (const Mount& mount : mounts) {
        // The deepest mount point wins; of two on the same point, the later covers the earlier.
        if (!is_within(path, mount.mount_point)) continue;
        // Depth is the count of path components, and >= lets a later mount on the same point
        // replace an earlier one. For "/home/u/x", "/home" (two components) beats "/" (one).
        if (!holding || std::distance(mount.mount_point.begin(), mount.mount_point.end()) >=
                            std::distance(holding->mount_point.begin(), holding->mount_point.end())) {
            holding = mount;
        }
    }
    return holding;
}

}  // namespace qel::e2e
