#include "e2e/harness/sandbox.hpp"

#include <arpa/inet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

#include "e2e/harness/child_process.hpp"

namespace qel::e2e {

namespace {

std::string failure(const std::string& what) { return what + ": " + std::strerror(errno); }

// Brings `lo` up, and gives it a second, non-loopback address: without one, getaddrinfo's
// AI_ADDRCONFIG (which GLib's resolver uses) finds no IPv4 configured and resolves nothing from
// /etc/hosts.
std::optional<std::string> configure_loopback() {
    const int sock = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (sock < 0) return failure("socket");
    ifreq request{};
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    std::optional<std::string> error;
    if (::ioctl(sock, SIOCGIFFLAGS, &request) < 0) error = failure("SIOCGIFFLAGS lo");
    request.ifr_flags = static_cast<short>(request.ifr_flags | IFF_UP | IFF_RUNNING);
    if (!error && ::ioctl(sock, SIOCSIFFLAGS, &request) < 0) error = failure("SIOCSIFFLAGS lo");

    ifreq alias{};
    std::strncpy(alias.ifr_name, "lo:1", IFNAMSIZ - 1);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    ::inet_pton(AF_INET, "10.211.0.1", &address.sin_addr);
    std::memcpy(&alias.ifr_addr, &address, sizeof address);
    if (!error && ::ioctl(sock, SIOCSIFADDR, &alias) < 0) error = failure("SIOCSIFADDR lo:1");
    ::close(sock);
    return error;
}

std::optional<std::string> bind_over(const std::filesystem::path& source,
                                     const std::filesystem::path& target) {
    if (::mount(source.c_str(), target.c_str(), nullptr, MS_BIND, nullptr) < 0) {
        return failure("bind " + source.string() + " over " + target.string());
    }
    return std::nullopt;
}

}  // namespace

std::filesystem::path sandbox_folder() { return std::filesystem::path(kScratchFolder) / "sandbox"; }

std::optional<std::string> enter_sandbox() {
    if (::geteuid() != 0) return "the end-to-end tests need root (private mount and network namespaces)";
    if (::unshare(CLONE_NEWNS | CLONE_NEWNET) < 0) return failure("unshare");
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) < 0) {
        return failure("make / private");
    }
    if (auto error = configure_loopback()) return error;

    // The X server's socket folder and the tests' scratch folder are private to this namespace, so
    // that every test can use display :1 and leaves nothing behind. /tmp itself stays shared: the
    // build tree, and so the binaries under test, may live there.
    for (const char* folder : {"/tmp/.X11-unix", kScratchFolder}) {
        std::error_code ignored;
        std::filesystem::create_directories(folder, ignored);
        if (::mount("tmpfs", folder, "tmpfs", 0, "mode=1777") < 0) {
            return failure(std::string("tmpfs on ") + folder);
        }
    }

    // The files put over the system's live in the private scratch folder.
    const std::filesystem::path dir = sandbox_folder();
    std::filesystem::create_directories(dir);
    {
        std::ofstream hosts(dir / "hosts");
        hosts << "127.0.0.1\tlocalhost";
        for (const auto& name : kLoopbackNames) hosts << ' ' << name;
        hosts << "\n::1\tlocalhost ip6-localhost ip6-loopback\n";
    }
    if (auto error = bind_over(dir / "hosts", "/etc/hosts")) return error;
    return std::nullopt;
}

std::optional<std::string> trust_test_ca(const std::filesystem::path& test_ca) {
    const std::filesystem::path bundle_path = sandbox_folder() / "ca-certificates.crt";
    {
        std::ofstream bundle(bundle_path, std::ios::binary);
        bundle << read_file(kSystemCaBundle) << '\n' << read_file(test_ca);
    }
    return bind_over(bundle_path, kSystemCaBundle);
}

}  // namespace qel::e2e
