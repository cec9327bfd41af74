#pragma once

// The private world of an end-to-end test process: its own mount and network namespaces, in
// which only loopback exists, the maker's web host and a few test names resolve to 127.0.0.1,
// the system's CA bundle also trusts a test CA, and /tmp is a fresh tmpfs (so that the X display
// and its lock files are the test's own). The machine's files stay untouched.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace qel::e2e {

// The names mapped to 127.0.0.1 inside the sandbox.
inline const std::vector<std::string> kLoopbackNames = {"norvela.com", "www.norvela.com",
                                                        "other.test", "third.test",
                                                        "qel.localhost"};

// The CA bundle that GnuTLS (through glib-networking) reads as the system's trust store.
inline constexpr const char* kSystemCaBundle = "/etc/ssl/certs/ca-certificates.crt";

// A folder private to the sandbox (a tmpfs of its own) for the tests' files.
inline constexpr const char* kScratchFolder = "/tmp/qel-e2e";

// The sandbox's own files (hosts, CA bundle, test certificates), inside the scratch folder.
[[nodiscard]] std::filesystem::path sandbox_folder();

// Moves the calling process (which must be single-threaded) into the sandbox's namespaces, with
// its private scratch and X socket folders and its hosts file. Gives the reason when the sandbox
// cannot be made, for instance when the tests do not run as root.
[[nodiscard]] std::optional<std::string> enter_sandbox();

// Puts the system's CA bundle plus `test_ca` (PEM) over the system's bundle, in the sandbox only.
[[nodiscard]] std::optional<std::string> trust_test_ca(const std::filesystem::path& test_ca);

}  // namespace qel::e2e
