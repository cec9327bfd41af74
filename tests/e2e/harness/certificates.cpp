/*
 * Builds the test certificates with four openssl runs inside `dir`: a self-signed CA, a server key
 * with a signing request, the server certificate signed by that CA using an extensions file, and a
 * separate self-signed certificate. The paths are filled into `out` first, so they are set even
 * when a step fails. Each step writes openssl.log and openssl.log.err afresh, so on failure the
 * returned text holds only the failing step's errors.
 */
#include "e2e/harness/certificates.hpp"

#include <fstream>
#include <vector>

#include "e2e/harness/child_process.hpp"
#include "e2e/harness/sandbox.hpp"

namespace qel::e2e {

std::optional<std::string> make_test_certificates(const std::filesystem::path& dir,
                                                  TestCertificates& out) {
    out = TestCertificates{.ca_certificate = dir / "test-ca.crt",
                           .server_certificate = dir / "server.crt",
                           .server_key = dir / "server.key",
                           .untrusted_certificate = dir / "untrusted.crt",
                           .untrusted_key = dir / "untrusted.key"};
    std::string names = "subjectAltName=IP:127.0.0.1";
    for (const auto& name : kLoopbackNames) names += ",DNS:" + name;
    const auto ca_key = dir / "test-ca.key";
    const auto request = dir / "server.csr";
    const auto extensions = dir / "server.ext";
    {
        // Written in its own block so the file is flushed and closed before openssl reads it; it
        // marks the server certificate as a non-CA leaf for server authentication.
        std::ofstream ext(extensions);
        ext << "subjectAltName=IP:127.0.0.1";
        for (const auto& name : kLoopbackNames) ext << ",DNS:" << name;
        ext << "\nbasicConstraints=critical,CA:FALSE\nextendedKeyUsage=serverAuth\n"
               "keyUsage=critical,digitalSignature\n";
    }
    // Order matters: the third step needs the CA files from the first and the request from the
    // second, while the fourth stands alone. All certificates last three days on P-256 keys, and
    // -nodes leaves the keys unencrypted.
    const std::vector<std::vector<std::string>> steps = {
        {"/usr/bin/openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt",
         "ec_paramgen_curve:prime256v1", "-nodes", "-keyout", ca_key, "-out", out.ca_certificate,
         "-days", "3", "-subj", "/CN=qel end-to-end test CA", "-addext",
         "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign,cRLSign"},
        {"/usr/bin/openssl", "req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
         "-nodes", "-keyout", out.server_key, "-out", request, "-subj", "/CN=norvela.com"},
        {"/usr/bin/openssl", "x509", "-req", "-in", request, "-CA", out.ca_certificate, "-CAkey",
         ca_key, "-CAcreateserial", "-out", out.server_certificate, "-days", "3", "-extfile",
         extensions},
        {"/usr/bin/openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt",
         "ec_paramgen_curve:prime256v1", "-nodes", "-keyout", out.untrusted_key, "-out",
         out.untrusted_certificate, "-days", "3", "-subj", "/CN=norvela.com", "-addext", names},
    };
    for (const auto& step : steps) {
        const auto status = run_command(step, dir / "openssl.log");
        // An empty code, from a command killed by a signal or still running at the time limit,
        // also counts as failure.
        if (status.code != 0) {
            return "openssl " + step[1] + " failed (" + status.describe() + "): " +
                   read_file(dir / "openssl.log.err");
        }
    }
    return std::nullopt;
}

}  // namespace qel::e2e
