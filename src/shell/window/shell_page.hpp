#pragma once

// The shell's own pages: what the window shows in place of its page when the page cannot be
// shown (its host cannot be reached, its certificate is refused, its web process keeps dying,
// or the engine cannot show what was asked for). The engine's own error page is never shown.
// Small, self-contained HTML in French, like the program's own texts, naming the host and the
// reason in plain words, with a link that loads the window's page again. No script, nothing
// fetched from elsewhere.

#include <string>
#include <string_view>

namespace shell::window {

// Why a load of the window's main frame failed for a network reason.
enum class NetworkFailure { NameNotResolved, ConnectionRefused, ConnectionReset, TimedOut, Offline };

// What was wrong with the certificate a host presented (several may hold at once).
struct CertificateProblems {
    bool unknown_issuer = false;
    bool bad_identity = false;
    bool not_activated = false;
    bool expired = false;
    bool revoked = false;
    bool insecure = false;
    bool other = false;

    friend bool operator==(const CertificateProblems&, const CertificateProblems&) = default;
};

// Why the web process that showed the page ended.
enum class Termination { Crashed, MemoryLimit, Ended };

// Why a page cannot be shown when neither the network nor the certificate is the cause.
enum class Unavailable { NotFound, Other };

struct ShellPage {
    enum class Kind { Unreachable, Certificate, Crashing, Unavailable };
    Kind kind = Kind::Unreachable;
    std::string host;  // the host whose page could not be shown
    NetworkFailure network = NetworkFailure::ConnectionRefused;  // Unreachable
    CertificateProblems certificate;                              // Certificate
    Termination termination = Termination::Crashed;               // Crashing
    int terminations = 0;                                         // Crashing: how many in a row
    Unavailable unavailable = Unavailable::Other;                 // Unavailable

    friend bool operator==(const ShellPage&, const ShellPage&) = default;
};

// The page's HTML. `page_address` is what its button loads (the window's page).
[[nodiscard]] std::string render_shell_page(const ShellPage& page, std::string_view page_address);

// The reason in plain English words, for the line on standard error ("connection refused").
[[nodiscard]] std::string_view describe(NetworkFailure failure);
[[nodiscard]] std::string describe(const CertificateProblems& problems);
[[nodiscard]] std::string_view describe(Termination termination);
[[nodiscard]] std::string_view describe(Unavailable unavailable);

// Text and attribute values with &, <, >, " and ' written as character references.
[[nodiscard]] std::string escape_html(std::string_view text);

}  // namespace shell::window
