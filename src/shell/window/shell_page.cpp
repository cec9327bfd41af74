/*
 * Builds the HTML of the shell's own error pages and the English phrases used in log lines.
 * render_shell_page takes French texts from texts_for, which picks a title, heading, reason, next
 * step and button label for each kind. It places them in a fixed page whose single link points to
 * page_address. The host and the address pass through escape_html; every other text is a literal.
 * The describe overloads return the English phrases that LoadRecovery puts into its log lines.
 */
#include "shell/window/shell_page.hpp"

#include <vector>

namespace shell::window {

namespace {

std::string_view french_reason(NetworkFailure failure) {
    switch (failure) {
        case NetworkFailure::NameNotResolved:
            return "Son nom est introuvable : l’ordinateur n’est peut-être pas connecté au réseau.";
        case NetworkFailure::ConnectionRefused:
            return "Le serveur refuse la connexion : il est peut-être arrêté ou en maintenance.";
        case NetworkFailure::ConnectionReset:
            return "La connexion au serveur a été coupée.";
        case NetworkFailure::TimedOut:
            return "Le serveur ne répond pas à temps.";
        case NetworkFailure::Offline:
            return "L’ordinateur n’est pas connecté au réseau.";
    }
    // Reached only for a value outside the enum; it yields an empty reason.
    return "";
}

// Reasons follow a fixed order. "il est refusé" is added for the generic flag or when no other
// flag is set, so the list is never empty. For example, expired and revoked give two reasons.
std::vector<std::string_view> french_certificate_reasons(const CertificateProblems& problems) {
    std::vector<std::string_view> reasons;
    if (problems.unknown_issuer) reasons.push_back("il n’est pas signé par une autorité reconnue");
    if (problems.bad_identity) reasons.push_back("il a été établi pour un autre nom");
    if (problems.not_activated) reasons.push_back("il n’est pas encore valable");
    if (problems.expired) reasons.push_back("il a expiré");
    if (problems.revoked) reasons.push_back("il a été révoqué");
    if (problems.insecure) reasons.push_back("son algorithme n’est pas sûr");
    if (problems.other || reasons.empty()) reasons.push_back("il est refusé");
    return reasons;
}

struct Texts {
    std::string title;
    std::string heading;
    std::string reason;
    std::string next;
    std::string button;
};

Texts texts_for(const ShellPage& page) {
    // The host is escaped once here; every heading and reason below uses this escaped form.
    const std::string host = escape_html(page.host);
    switch (page.kind) {
        case ShellPage::Kind::Unreachable:
            return {.title = "qel – pas de connexion",
                    .heading = "qel ne peut pas joindre " + host,
                    .reason = std::string(french_reason(page.network)),
                    .next = "qel réessaie tout seul, et aussitôt que le réseau change.",
                    .button = "Réessayer maintenant"};
        case ShellPage::Kind::Certificate: {
            std::string reason = "Le certificat de " + host + " est refusé : ";
            const auto reasons = french_certificate_reasons(page.certificate);
            for (std::size_t i = 0; i < reasons.size(); ++i) {
                // Joins the reasons French-style: "a", "a et b", "a, b et c". With three reasons,
                // i = 1 adds ", " and i = 2 (i + 1 == 3) adds " et ".
                if (i > 0) reason += i + 1 == reasons.size() ? " et " : ", ";
                reason += reasons[i];
            }
            reason += ".";
            return {.title = "qel – certificat refusé",
                    .heading = "La connexion à " + host + " n’est pas sûre",
                    .reason = reason,
                    .next = "Pour votre sécurité, qel n’a pas chargé la page.",
                    .button = "Réessayer"};
        }
        case ShellPage::Kind::Crashing: {
            // Only a memory-limit termination explains itself; Crashed and Ended add nothing.
            const std::string why = page.termination == Termination::MemoryLimit
                                        ? " (elle dépassait la mémoire permise)"
                                        : "";
            return {.title = "qel – la page s’est arrêtée",
                    .heading = "La page de " + host + " s’est arrêtée",
                    .reason = "Elle s’est arrêtée " + std::to_string(page.terminations) +
                              " fois en moins d’une minute" + why + ".",
                    .next = "Vos données sont conservées.",
                    .button = "Recharger"};
        }
        case ShellPage::Kind::Unavailable:
            // Names nothing of the address asked for: a page may have chosen it.
            return {.title = "qel – page indisponible",
                    .heading = "qel ne peut pas afficher cette page",
                    .reason = page.unavailable == Unavailable::NotFound
                                  ? "Elle est introuvable."
                                  : "Son contenu ne peut pas être affiché.",
                    .next = "qel ne la charge pas de nouveau tout seul.",
                    .button = "Revenir à l’application"};
    }
    // Only a value outside the enum gets here; it renders a page with empty texts.
    return {};
}

}  // namespace

// Works byte by byte: the five ASCII characters are replaced and every other byte, including
// multibyte UTF-8 bytes, is copied. For example, a"b becomes a&quot;b. Escaping quotes matters
// because page_address goes inside a double-quoted href attribute.
std::string escape_html(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            default: out += c;
        }
    }
    return out;
}

std::string render_shell_page(const ShellPage& page, std::string_view page_address) {
    const Texts texts = texts_for(page);
    // The texts are inserted as they are, since texts_for already escaped the host inside them;
    // only page_address is escaped here.
    return "<!doctype html><html lang=\"fr\"><head><meta charset=\"utf-8\"><title>" + texts.title +
           "</title><style>"
           "body{margin:0;min-height:100vh;display:flex;align-items:center;justify-content:center;"
           "background:#f4f4f2;color:#222;font:16px/1.5 sans-serif}"
           "main{max-width:34em;padding:2em}h1{font-size:1.5em;margin:0 0 .5em}"
           "a{display:inline-block;margin-top:1em;padding:.6em 1.4em;border-radius:6px;"
           "background:#1e6b52;color:#fff;text-decoration:none}"
           "</style></head><body><main><h1>" + texts.heading + "</h1><p>" + texts.reason +
           "</p><p>" + texts.next + "</p><a href=\"" + escape_html(page_address) + "\">" +
           texts.button + "</a></main></body></html>";
}

std::string_view describe(NetworkFailure failure) {
    switch (failure) {
        case NetworkFailure::NameNotResolved: return "name not resolved";
        case NetworkFailure::ConnectionRefused: return "connection refused";
        case NetworkFailure::ConnectionReset: return "connection reset";
        case NetworkFailure::TimedOut: return "timed out";
        case NetworkFailure::Offline: return "offline";
    }
    return "";
}

// A comma-joined English list in the same order as the French reasons. For example, unknown issuer
// and expired give "unknown issuer, expired".
std::string describe(const CertificateProblems& problems) {
    std::string out;
    const auto add = [&out](bool holds, std::string_view what) {
        if (!holds) return;
        if (!out.empty()) out += ", ";
        out += what;
    };
    add(problems.unknown_issuer, "unknown issuer");
    add(problems.bad_identity, "issued for another name");
    add(problems.not_activated, "not yet valid");
    add(problems.expired, "expired");
    add(problems.revoked, "revoked");
    add(problems.insecure, "insecure algorithm");
    // out.empty() is read before this add, so "refused" appears alone when no other flag is set.
    add(problems.other || out.empty(), "refused");
    return out;
}

// Each phrase follows "the web process " in terminated's log line, as in "the web process went
// over its memory limit".
std::string_view describe(Termination termination) {
    switch (termination) {
        case Termination::Crashed: return "crashed";
        case Termination::MemoryLimit: return "went over its memory limit";
        case Termination::Ended: return "ended";
    }
    return "";
}

std::string_view describe(Unavailable unavailable) {
    switch (unavailable) {
        case Unavailable::NotFound: return "not found";
        case Unavailable::Other: return "cannot be shown";
    }
    return "";
}

}  // namespace shell::window
