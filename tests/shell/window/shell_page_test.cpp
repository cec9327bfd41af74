#include "shell/window/shell_page.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace shell::window {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

constexpr const char* kApp = "https://norvela.com/app";

TEST(ShellPage, EachKindNamesTheHostAndTheReasonInFrenchWithAButtonToThePage) {
    struct Row {
        ShellPage page;
        std::vector<std::string> says;
    };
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
                  p.termination = Termination::MemoryLimit;
                  p.terminations = 3;
              }),
         {"La page de norvela.com s’est arrêtée", "3 fois en moins d’une minute",
          "dépassait la mémoire", "Recharger"}},
    };
    for (const Row& row : rows) {
        const std::string html = render_shell_page(row.page, kApp);
        for (const auto& text : row.says) EXPECT_THAT(html, HasSubstr(text)) << html;
        EXPECT_THAT(html, HasSubstr("<a href=\"https://norvela.com/app\">"));
        EXPECT_THAT(html, HasSubstr("lang=\"fr\""));
        // Self-contained and inert: no script, nothing fetched.
        EXPECT_THAT(html, Not(HasSubstr("<script")));
        EXPECT_THAT(html, Not(HasSubstr("src=")));
        EXPECT_THAT(html, Not(HasSubstr("url(")));
    }
}

TEST(ShellPage, HostAndAddressCannotAddMarkup) {
    ShellPage page;
    page.kind = ShellPage::Kind::Certificate;
    page.host = "<img src=x>\"'&";
    const std::string html = render_shell_page(page, "https://x.test/\"><script>");
    EXPECT_THAT(html, Not(HasSubstr("<img")));
    EXPECT_THAT(html, Not(HasSubstr("<script")));
    EXPECT_THAT(html, HasSubstr("&lt;img src=x&gt;&quot;&#39;&amp;"));
    EXPECT_THAT(html, HasSubstr("href=\"https://x.test/&quot;&gt;&lt;script&gt;\""));
}

TEST(ShellPage, CertificateReasonsForTheLogNameEveryProblem) {
    EXPECT_EQ(describe(CertificateProblems{.unknown_issuer = true, .bad_identity = true}),
              "unknown issuer, issued for another name");
    EXPECT_EQ(describe(CertificateProblems{}), "refused");
    EXPECT_EQ(describe(CertificateProblems{.revoked = true, .other = true}), "revoked, refused");
}

}  // namespace
}  // namespace shell::window
