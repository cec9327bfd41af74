/*
 * Tests render_shell_page, which turns a ShellPage and the app's address into a French HTML page,
 * and describe, which words certificate problems in English for the log. A ShellPage holds a kind,
 * a host and the reason field belonging to that kind. Small lambdas build each page with just
 * those fields set, and the tables match the expected sentences as substrings. The tests also
 * check that each page links to the given address, declares lang fr, loads nothing, and escapes
 * host and address so neither can add markup.
 */
#include "shell/window/shell_page.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace shell::window {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// The address given as the button's target; each rendered page must carry it unchanged as an href.
constexpr const char* kApp = "https://norvela.com/app";

TEST(ShellPage, EachKindNamesTheHostAndTheReasonInFrenchWithAButtonToThePage) {
    struct Row {
        ShellPage page;
        std::vector<std::string> says;
    };
    // Sets only kind and host, then lets the row's lambda fill in the reason field for that kind.
    const auto page = [](ShellPage::Kind kind, auto&& fill) {
        ShellPage made;
        made.kind = kind;
        made.host = "norvela.com";
        fill(made);
        return made;
    };
    const std::vector<Row> rows = {
        {page(ShellPage::Kind::Unreachable,
              [](ShellPage& p) { p.network = NetworkFailure::NameNotResolved; }),
         {"qel ne peut pas joindre norvela.com", "Son nom est introuvable", "Réessayer maintenant"}},
        {page(ShellPage::Kind::Unreachable,
              [](ShellPage& p) { p.network = NetworkFailure::ConnectionRefused; }),
         {"qel ne peut pas joindre norvela.com", "refuse la connexion", "réessaie tout seul"}},
        {page(ShellPage::Kind::Certificate,
              [](ShellPage& p) { p.certificate = {.unknown_issuer = true, .expired = true}; }),
         {"Le certificat de norvela.com est refusé : il n’est pas signé par une autorité reconnue "
          "et il a expiré.",
          "qel n’a pas chargé la page", "Réessayer"}},
        {page(ShellPage::Kind::Crashing,
              [](ShellPage& p) {
                  // terminations is the count put into the text: 3 here must appear as "3 fois en
                  // moins d’une minute".
                  p.termination = Termination::MemoryLimit;
                  p.terminations = 3;
              }),
         {"La page de norvela.com s’est arrêtée", "3 fois en moins d’une minute",
          "dépassait la mémoire", "Recharger"}},
    };
    for (const Row& row : rows) {
        const std::string html = render_shell_page(row.page, kApp);
        for (const auto& text : row.says) EXPECT_THAT(html, HasSubstr(text)) << html;
        // The href equals kApp exactly, because that address has no character that escaping would
        // change.
        EXPECT_THAT(html, HasSubstr("<a href=\"https://norvela.com/app\">"));
        EXPECT_THAT(html, HasSubstr("lang=\"fr\""));
        // Self-contained and inert: no script, nothing fetched.
        EXPECT_THAT(html, Not(HasSubstr("<script")));
        EXPECT_THAT(html, Not(HasSubstr("src=")));
        // url( would catch a stylesheet that fetches an image or font, which src= alone would
        // miss.
        EXPECT_THAT(html, Not(HasSubstr("url(")));
    }
}

// Every reason's own French text, so that no two reasons can come to say the same thing.
TEST(ShellPage, EachReasonHasItsOwnFrenchText) {
    struct Row {
        ShellPage page;
        std::string says;
        // Fragments that must be absent, showing that a reason does not borrow another reason's
        // words or print the host.
        std::vector<std::string> never = {};
    };
    const auto unreachable = [](NetworkFailure why) {
        ShellPage p;
        p.kind = ShellPage::Kind::Unreachable;
        p.host = "norvela.com";
        p.network = why;
        return p;
    };
    const auto certificate = [](CertificateProblems problems) {
        ShellPage p;
        p.kind = ShellPage::Kind::Certificate;
        p.host = "norvela.com";
        p.certificate = problems;
        return p;
    };
    const auto crashing = [](Termination why) {
        ShellPage p;
        p.kind = ShellPage::Kind::Crashing;
        p.host = "norvela.com";
        p.termination = why;
        p.terminations = 3;
        return p;
    };
    const auto unavailable = [](Unavailable why) {
        ShellPage p;
        p.kind = ShellPage::Kind::Unavailable;
        // The host looks like markup so that the never columns prove the Unavailable page leaves
        // it out entirely; an escaped copy would still contain "localhost".
        p.host = "<b>localhost</b>";
        p.unavailable = why;
        return p;
    };
    // Every certificate sentence starts with this prefix. The reasons follow, joined by commas
    // with "et" before the last, as the three-flag row shows. Both an empty set and only other
    // fall back to "il est refusé".
    const std::string refused = "Le certificat de norvela.com est refusé : ";
    const std::vector<Row> rows = {
        {unreachable(NetworkFailure::NameNotResolved),
         "Son nom est introuvable : l’ordinateur n’est peut-être pas connecté au réseau."},
        {unreachable(NetworkFailure::ConnectionRefused),
         "Le serveur refuse la connexion : il est peut-être arrêté ou en maintenance."},
        {unreachable(NetworkFailure::ConnectionReset), "La connexion au serveur a été coupée."},
        {unreachable(NetworkFailure::TimedOut), "Le serveur ne répond pas à temps."},
        {unreachable(NetworkFailure::Offline), "L’ordinateur n’est pas connecté au réseau."},
        {certificate({.unknown_issuer = true}), refused + "il n’est pas signé par une autorité reconnue."},
        {certificate({.bad_identity = true}), refused + "il a été établi pour un autre nom."},
        {certificate({.not_activated = true}), refused + "il n’est pas encore valable."},
        {certificate({.expired = true}), refused + "il a expiré."},
        {certificate({.revoked = true}), refused + "il a été révoqué."},
        {certificate({.insecure = true}), refused + "son algorithme n’est pas sûr."},
        {certificate({.other = true}), refused + "il est refusé."},
        {certificate({}), refused + "il est refusé."},
        {certificate({.bad_identity = true, .not_activated = true, .revoked = true}),
         refused + "il a été établi pour un autre nom, il n’est pas encore valable et il a été révoqué."},
        {crashing(Termination::MemoryLimit),
         "Elle s’est arrêtée 3 fois en moins d’une minute (elle dépassait la mémoire permise)."},
        {crashing(Termination::Crashed), "Elle s’est arrêtée 3 fois en moins d’une minute.",
         {"mémoire"}},
        {crashing(Termination::Ended), "Elle s’est arrêtée 3 fois en moins d’une minute.",
         {"mémoire"}},
        // Names nothing of the address asked for, not even its host.
        {unavailable(Unavailable::NotFound), "Elle est introuvable.", {"localhost"}},
        {unavailable(Unavailable::Other), "Son contenu ne peut pas être affiché.",
         {"localhost", "introuvable"}},
    };
    for (const Row& row : rows) {
        const std::string html = render_shell_page(row.page, kApp);
        // Wrapping the sentence in <p> and </p> makes it the whole paragraph, so a reason cannot
        // pass just by containing another reason's text.
        EXPECT_THAT(html, HasSubstr("<p>" + row.says + "</p>")) << html;
        for (const auto& absent : row.never) EXPECT_THAT(html, Not(HasSubstr(absent))) << html;
    }
    // The rows above only check the paragraph, so the NotFound heading is checked separately here.
    EXPECT_THAT(render_shell_page(unavailable(Unavailable::NotFound), kApp),
                HasSubstr("qel ne peut pas afficher cette page"));
}

TEST(ShellPage, HostAndAddressCannotAddMarkup) {
    ShellPage page;
    page.kind = ShellPage::Kind::Certificate;
    page.host = "<img src=x>\"'&";
    // Both inputs carry quote, angle-bracket and ampersand characters: the host lands in text, the
    // address inside an href attribute.
    const std::string html = render_shell_page(page, "https://x.test/\"><script>");
    EXPECT_THAT(html, Not(HasSubstr("<img")));
    EXPECT_THAT(html, Not(HasSubstr("<script")));
    // Each of < > " ' & becomes its entity, the apostrophe as &#39;.
    EXPECT_THAT(html, HasSubstr("&lt;img src=x&gt;&quot;&#39;&amp;"));
    // The address stays inside its quoted href because its double quote becomes &quot;.
    EXPECT_THAT(html, HasSubstr("href=\"https://x.test/&quot;&gt;&lt;script&gt;\""));
}

TEST(ShellPage, CertificateReasonsForTheLogNameEveryProblem) {
    EXPECT_EQ(describe(CertificateProblems{.unknown_issuer = true, .bad_identity = true}),
              "unknown issuer, issued for another name");
    // With no flag set, the log reason is simply "refused".
    EXPECT_EQ(describe(CertificateProblems{}), "refused");
    // other adds "refused" after the named problems, comma-separated like the rest.
    EXPECT_EQ(describe(CertificateProblems{.revoked = true, .other = true}), "revoked, refused");
}

}  // namespace
}  // namespace shell::window
