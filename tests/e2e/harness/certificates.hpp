#pragma once

// A test CA and one server certificate it signed, made with openssl at test time, for the names
// the sandbox maps to loopback (and 127.0.0.1 itself); and a self-signed certificate for the same
// names, which nothing trusts.

#include <filesystem>
#include <optional>
#include <string>

namespace qel::e2e {

struct TestCertificates {
    std::filesystem::path ca_certificate;
    std::filesystem::path server_certificate;
    std::filesystem::path server_key;
    std::filesystem::path untrusted_certificate;
    std::filesystem::path untrusted_key;
};

// Writes the files into `dir`. Gives the reason when openssl fails.
[[nodiscard]] std::optional<std::string> make_test_certificates(const std::filesystem::path& dir,
                                                                TestCertificates& out);

}  // namespace qel::e2e
