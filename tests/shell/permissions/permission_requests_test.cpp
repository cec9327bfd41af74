// A webview's permission requests: which document a request is named after, what is answered at
// once, the queue of bars, and what the user's answers leave behind.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "shell/permissions/permission_prompt.hpp"
#include "shell/permissions/permission_requests.hpp"

namespace shell::permissions {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// other_site is empty except for storage access, whose text names that site first and the host
// second.
struct PromptCase {
    PermissionKind kind;
    const char* host;
    const char* other_site;
    const char* text;
};

// The prompts are in French; a host with a port keeps its port in the text.
TEST(PermissionPrompt, NamesTheHostAndWhatItAsks) {
    const PromptCase cases[] = {
        {PermissionKind::Notifications, "norvela.com", "", "norvela.com souhaite vous envoyer des notifications"},
        {PermissionKind::Geolocation, "norvela.com", "", "norvela.com souhaite connaître votre position"},
        {PermissionKind::ClipboardRead, "norvela.com", "",
         "norvela.com souhaite lire le contenu de votre presse-papiers"},
        {PermissionKind::StorageAccess, "norvela.com", "calendar.test",
         "calendar.test souhaite utiliser ses cookies et ses données sur norvela.com"},
        {PermissionKind::MediaKeySystem, "norvela.com", "", "norvela.com souhaite lire des contenus protégés (DRM)"},
        {PermissionKind::ScreenCapture, "norvela.com:8443", "",
         "norvela.com:8443 souhaite voir le contenu de votre écran"},
        {PermissionKind::Other, "norvela.com", "", "norvela.com demande une autorisation"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(prompt_text(c.kind, c.host, c.other_site), c.text);
    }
}

// store_ is declared before requests_, so it is built first and is ready when requests_ is built
// from it.
class PermissionRequestsTest : public ::testing::Test {
protected:
    PermissionStore store_ = PermissionStore::in_memory();
    PermissionRequests requests_{store_};
    static constexpr Asked kNotifications{.kind = PermissionKind::Notifications, .other_site = {}};
    static Asked asked(PermissionKind kind) { return Asked{.kind = kind, .other_site = {}}; }
};

TEST_F(PermissionRequestsTest, BeforeAnyWebDocumentEveryRequestIsRefusedAtOnce) {
    // With no committed document there is no host to name, so the request is refused without a
    // bar.
    EXPECT_EQ(requests_.asked(1, asked(PermissionKind::Notifications)), Steps{.refuse = {1}});
    // The shell's own page and other opaque origins ask for nothing either.
    for (const char* address : {"qel-shell://page/", "about:blank", "data:text/html,x", "not a url"}) {
        // Opaque or unparseable addresses leave the same state as no document at all.
        requests_.document_committed(address);
        EXPECT_EQ(requests_.asked(2, asked(PermissionKind::Geolocation)), Steps{.refuse = {2}}) << address;
    }
}

TEST_F(PermissionRequestsTest, TheBarNamesTheHostOfTheCommittedTopDocument) {
    // Only host and port are named; scheme, path, query and fragment are dropped from the text.
    requests_.document_committed("https://norvela.com/app?x=1#y");
    EXPECT_EQ(requests_.asked(1, kNotifications),
              Steps{.show = "norvela.com souhaite vous envoyer des notifications"});
    requests_.document_committed("https://other.test:8443/page");
    EXPECT_EQ(requests_.asked(2, kNotifications).show,
              "other.test:8443 souhaite vous envoyer des notifications");
}

TEST_F(PermissionRequestsTest, OneBarAtATimeInTheOrderAsked) {
    requests_.document_committed("https://norvela.com/app");
    // Only the first request shows a bar; the next two queue silently and return empty steps.
    EXPECT_TRUE(requests_.asked(1, kNotifications).show);
    EXPECT_EQ(requests_.asked(2, asked(PermissionKind::Geolocation)), Steps{});
    EXPECT_EQ(requests_.asked(3, asked(PermissionKind::ClipboardRead)), Steps{});
    // Each answer settles the shown bar's requests, removes that bar and returns the text of the
    // next queued one; a dismissal refuses, just as a refusal does.
    EXPECT_EQ(requests_.answered(Answer::Allow),
              (Steps{.allow = {1}, .remove_bar = true, .show = "norvela.com souhaite connaître votre position"}));
    EXPECT_EQ(requests_.answered(Answer::Refuse),
              (Steps{.refuse = {2}, .remove_bar = true,
                     .show = "norvela.com souhaite lire le contenu de votre presse-papiers"}));
    EXPECT_EQ(requests_.answered(Answer::Dismiss), (Steps{.refuse = {3}, .remove_bar = true}));
    // shown() is absent once every bar has been answered.
    EXPECT_EQ(requests_.shown(), std::nullopt);
    // With nothing shown, an answer does nothing.
    EXPECT_EQ(requests_.answered(Answer::Allow), Steps{});
}

TEST_F(PermissionRequestsTest, TheSameQuestionAgainJoinsItsBarAndGetsTheSameAnswer) {
    requests_.document_committed("https://norvela.com/app");
    requests_.asked(1, kNotifications);
    requests_.asked(2, asked(PermissionKind::Geolocation));
    // A request of a kind already waiting joins that bar instead of queueing a new one, so one
    // answer settles ids 1 and 3 together.
    EXPECT_EQ(requests_.asked(3, kNotifications), Steps{});
    EXPECT_EQ(requests_.asked(4, asked(PermissionKind::Geolocation)), Steps{});
    EXPECT_THAT(requests_.answered(Answer::Allow).allow, ElementsAre(1, 3));
    EXPECT_THAT(requests_.answered(Answer::Refuse).refuse, ElementsAre(2, 4));
    // Storage access from two different frames' sites is two questions.
    requests_.asked(5, Asked{.kind = PermissionKind::StorageAccess, .other_site = "a.test"});
    requests_.asked(6, Asked{.kind = PermissionKind::StorageAccess, .other_site = "b.test"});
    EXPECT_THAT(requests_.answered(Answer::Allow).allow, ElementsAre(5));
    EXPECT_THAT(requests_.answered(Answer::Allow).allow, ElementsAre(6));
}

TEST_F(PermissionRequestsTest, AnotherDocumentOrADeadWebProcessRefusesEveryPendingRequest) {
    requests_.document_committed("https://norvela.com/app");
    requests_.asked(1, kNotifications);
    requests_.asked(2, asked(PermissionKind::Geolocation));
    requests_.asked(3, kNotifications);
    // Even the same address committed again (a reload) is another document.
    EXPECT_EQ(requests_.document_committed("https://norvela.com/app"),
              (Steps{.refuse = {1, 3, 2}, .remove_bar = true}));
    // The queue is empty afterwards, so a late answer has nothing to settle.
    EXPECT_EQ(requests_.answered(Answer::Allow), Steps{});
    // A new request after the reset shows its bar at once, since nothing is queued ahead of it.
    EXPECT_TRUE(requests_.asked(4, kNotifications).show);
    EXPECT_EQ(requests_.document_gone(), (Steps{.refuse = {4}, .remove_bar = true}));
    // Until the next commit nothing is asked for anybody.
    EXPECT_EQ(requests_.asked(5, kNotifications), Steps{.refuse = {5}});
    // The new commit finds nothing pending, so it returns empty steps.
    EXPECT_EQ(requests_.document_committed("https://norvela.com/app"), Steps{});
    // Nothing of it was remembered.
    EXPECT_TRUE(requests_.asked(6, kNotifications).show);
}

TEST_F(PermissionRequestsTest, AnAnswerIsRememberedForTheOriginAndKindADismissalIsNot) {
    requests_.document_committed("https://norvela.com/app");
    requests_.asked(1, kNotifications);
    requests_.answered(Answer::Allow);
    requests_.asked(2, asked(PermissionKind::Geolocation));
    requests_.answered(Answer::Refuse);
    requests_.asked(3, asked(PermissionKind::ClipboardRead));
    requests_.answered(Answer::Dismiss);

    requests_.document_committed("https://norvela.com/other-page");
    // The stored allow and refusal answer later requests at once, with no bar.
    EXPECT_EQ(requests_.asked(4, kNotifications), Steps{.allow = {4}});
    EXPECT_EQ(requests_.asked(5, asked(PermissionKind::Geolocation)), Steps{.refuse = {5}});
    EXPECT_TRUE(requests_.asked(6, asked(PermissionKind::ClipboardRead)).show);
    EXPECT_EQ(store_.decision({.origin = "https://norvela.com", .kind = PermissionKind::ClipboardRead, .site = ""}),
              std::nullopt);
    // Another origin has answered nothing.
    requests_.document_committed("http://norvela.com/app");
    EXPECT_TRUE(requests_.asked(7, kNotifications).show);
}

TEST_F(PermissionRequestsTest, KindsThatAreNeverPutToTheUser) {
    requests_.document_committed("https://norvela.com/app");
    // Camera, microphone and device information are refused outright with no bar, while pointer
    // lock is handed back to the engine to decide.
    for (const auto kind : {PermissionKind::Camera, PermissionKind::Microphone, PermissionKind::DeviceInfo}) {
        EXPECT_EQ(requests_.asked(1, asked(kind)), Steps{.refuse = {1}});
    }
    EXPECT_EQ(requests_.asked(2, asked(PermissionKind::PointerLock)), Steps{.leave_to_engine = true});
    EXPECT_EQ(requests_.shown(), std::nullopt);
}

// A screen capture, and a kind the shell cannot name (two such kinds would share one answer).
TEST_F(PermissionRequestsTest, SomeAnswersHoldForThatRequestOnly) {
    requests_.document_committed("https://norvela.com/app");
    for (const auto kind : {PermissionKind::ScreenCapture, PermissionKind::Other}) {
        requests_.asked(1, asked(kind));
        EXPECT_THAT(requests_.answered(Answer::Allow).allow, ElementsAre(1));
        // The same kind asked again still shows a bar, because the earlier allow was not kept.
        EXPECT_TRUE(requests_.asked(2, asked(kind)).show);
        EXPECT_THAT(requests_.answered(Answer::Refuse).refuse, ElementsAre(2));
        // Neither answer reaches the store for these kinds.
        EXPECT_THAT(store_.origins(kind, Decision::Allowed), IsEmpty());
        EXPECT_THAT(store_.origins(kind, Decision::Refused), IsEmpty());
    }
}

TEST(PermissionRequests, AnAnswerThatCannotBeWrittenIsLoggedAndStillGiven) {
    const auto folder = std::filesystem::temp_directory_path() / "qel-permissions-no-such-folder";
    // Removed first so the folder is surely absent and the store's write must fail.
    std::filesystem::remove_all(folder);
    auto store = PermissionStore::load(folder / kPermissionFileName).store;
    PermissionRequests requests(store);
    requests.document_committed("https://norvela.com/app");
    requests.asked(1, Asked{.kind = PermissionKind::Notifications, .other_site = {}});
    // The request is allowed anyway, and the failure comes back as one log line in the steps.
    const Steps steps = requests.answered(Answer::Allow);
    EXPECT_THAT(steps.allow, ElementsAre(1));
    ASSERT_EQ(steps.log_lines.size(), 1u);
    EXPECT_THAT(steps.log_lines[0], ::testing::HasSubstr("cannot write"));
}

}  // namespace
}  // namespace shell::permissions
