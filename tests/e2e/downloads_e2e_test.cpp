// The real qel when its page downloads: attachments, a type the view cannot show, `<a download>`
// with blob: and data: addresses land whole in the user's download folder (named in the user's
// ~/.config/user-dirs.dirs, and missing until qel creates it), never over a file already there,
// never outside the folder; a download the server cuts off or refuses, or one whose folder cannot
// be made, leaves nothing under its name and says so; the window's bar names the file, its
// "Ouvrir" starts the file's default application (a test handler for text/calendar that records
// its arguments and environment) and its "Afficher dans le dossier" asks the file manager.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "e2e/download_e2e_support.hpp"
#include "e2e/harness/accessibility.hpp"

namespace qel::e2e::window {
namespace {

using ::testing::HasSubstr;

// Downloads the same attachment twice into a folder qel must create. It then presses the bar's
// open button and checks what the default application was given.
TEST(Downloads, AnAttachmentTwiceMakesTwoWholeFilesAndTheBarOpensOne) {
    QEL_E2E_WORLD_OR_SKIP(world);
    world->server().reset();
    world->server().route("/app", serve_html(kAppPage));
    const std::string agenda = agenda_body();
    world->server().route("/agenda.ics", [&agenda](const Request&) {
        return attachment("text/calendar", "agenda.ics", agenda);
    });
    PageScripts page(world->server());
    const auto user = DownloadingUser::make(*world);
    // The folder must be absent, so that creating it is the download's job.
    ASSERT_FALSE(fs::exists(user.downloads));
    RunningQel qel(user.user, user.environment);
    ASSERT_TRUE(world->server().wait_for_report("ready", 60s)) << qel.stderr_text();

    page.run("location.href = '/agenda.ics';");
    ASSERT_TRUE(wait_for_contents(user.downloads / "agenda.ics", agenda)) << qel.stderr_text();
    // The second download must not reuse the name already taken; it is expected as agenda (1).ics.
    page.run("location.href = '/agenda.ics';");
    ASSERT_TRUE(wait_for_contents(user.downloads / "agenda (1).ics", agenda)) << qel.stderr_text();
    EXPECT_THAT(names_in(user.downloads), ::testing::ElementsAre("agenda (1).ics", "agenda.ics"));
    EXPECT_EQ(qel.stderr_text(), "");

    std::string why;
    Accessibility* a11y = Accessibility::get(*world, why);
    ASSERT_NE(a11y, nullptr) << why;
    const pid_t pid = qel.process().pid();
    // The bar's label names the latest download, and its text must also say the download finished.
    const auto done = a11y->wait_for(pid, "label", "agenda (1).ics", 30s);
    ASSERT_TRUE(done) << describe(a11y->widgets(pid));
    EXPECT_THAT(*done, HasSubstr("Téléchargement terminé"));

    ASSERT_TRUE(a11y->press(pid, "push button", "Ouvrir", 20s, why)) << why;
    // The opener writes the XDG_CACHE_HOME line last, so once it appears the argument lines are
    // already in the file. Up to 200 tries, 100 ms apart.
    for (int i = 0; i < 200 && contents(user.recorded).find("XDG_CACHE_HOME") == std::string::npos;
         ++i) {
        std::this_thread::sleep_for(100ms);
    }
    const std::string opened = contents(user.recorded);
    // Either file is accepted; the test only requires that one of the two downloads was opened.
    EXPECT_THAT(opened,
                ::testing::AnyOf(
                    HasSubstr("argument " + (user.downloads / "agenda.ics").string() + "\n"),
                    HasSubstr("argument " + (user.downloads / "agenda (1).ics").string() + "\n")));
    // The user's own cache folder, not the one qel keeps its web processes to.
    EXPECT_THAT(opened, HasSubstr("XDG_CACHE_HOME " + user.user.cache_home().string() + "\n"));
    // The page stayed where it was.
    EXPECT_EQ(world->server().reports("ready").size(), 1u);
}

// Checks that an existing file keeps its content, and that each way a page can start a download
// ends in the folder under a name that stays inside it.
TEST(Downloads, NothingOfTheUsersIsWrittenOverAndEveryKindLandsInTheFolder) {
    QEL_E2E_WORLD_OR_SKIP(world);
    world->server().reset();
    world->server().route("/app", serve_html(kAppPage));
    const std::string agenda = agenda_body();
    // 4 leading bytes plus 50000 filler bytes, 50004 in all, served as application/zip with no
    // Content-Disposition.
    const std::string zip = std::string("PK\x03\x04", 4) + std::string(50000, 'z');
    world->server().route("/agenda.ics", [&agenda](const Request&) {
        return attachment("text/calendar", "agenda.ics", agenda);
    });
    world->server().route("/archive.zip", [&zip](const Request&) {
        return Response{
            .status = 200, .content_type = "application/zip", .body = zip, .headers = {}};
    });
    world->server().route("/escape", [](const Request&) {
        return attachment("text/calendar", "../../escape.ics",
                          "BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n");
    });
    // A name longer than a file system takes.
    world->server().route("/long", [](const Request&) {
        return attachment("text/calendar", std::string(300, 'l') + ".ics", "long");
    });
    PageScripts page(world->server());
    const auto user = DownloadingUser::make(*world);
    fs::create_directories(user.downloads);
    // The user's own file, which the first download must leave as it is.
    std::ofstream(user.downloads / "agenda.ics") << "the user's own agenda";
    RunningQel qel(user.user, user.environment);
    ASSERT_TRUE(world->server().wait_for_report("ready", 60s)) << qel.stderr_text();

    page.run("location.href = '/agenda.ics';");
    ASSERT_TRUE(wait_for_contents(user.downloads / "agenda (1).ics", agenda)) << qel.stderr_text();
    EXPECT_EQ(contents(user.downloads / "agenda.ics"), "the user's own agenda");

    // A type the view cannot show, without an attachment header.
    page.run("location.href = '/archive.zip';");
    ASSERT_TRUE(wait_for_contents(user.downloads / "archive.zip", zip)) << qel.stderr_text();

    // The same in a frame of the page.
    world->server().route("/framed.zip", [&zip](const Request&) {
        return Response{
            .status = 200, .content_type = "application/zip", .body = zip, .headers = {}};
    });
    // Routes can be added while qel runs. Here a zip loaded in a frame must become a download too.
    page.run(
        "const frame = document.createElement('iframe'); frame.src = '/framed.zip'; "
        "document.body.append(frame);");
    ASSERT_TRUE(wait_for_contents(user.downloads / "framed.zip", zip)) << qel.stderr_text();

    // Names that reach out of the folder stay in it.
    page.run("location.href = '/escape';");
    // The ../../ parts are dropped and only the last component is kept.
    ASSERT_TRUE(
        wait_for_contents(user.downloads / "escape.ics", "BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n"))
        << qel.stderr_text() << ::testing::PrintToString(names_in(user.downloads));
    page.run("location.href = '/long';");
    // The 304-character name (300 l plus .ics) is expected shortened to 240 l plus .ics, 244
    // characters, with the extension kept.
    const std::string cut_name = std::string(240, 'l') + ".ics";
    ASSERT_TRUE(wait_for_contents(user.downloads / cut_name, "long"))
        << qel.stderr_text() << ::testing::PrintToString(names_in(user.downloads));
    page.run(R"(const a = document.createElement('a');
a.href = URL.createObjectURL(new Blob(['made in the page'], {type: 'text/plain'}));
a.download = '../../../.notes.txt';
document.body.append(a);
a.click();)");
    // The download attribute's ../../../ is dropped, and so is the leading dot, so no hidden file
    // appears.
    ASSERT_TRUE(wait_for_contents(user.downloads / "notes.txt", "made in the page"))
        << qel.stderr_text();
    page.run(R"(const a = document.createElement('a');
a.href = 'data:text/plain;charset=utf-8,written%20as%20data';
a.download = 'data.txt';
document.body.append(a);
a.click();)");
    // The data: address's %20 is decoded, so the file holds plain spaces.
    ASSERT_TRUE(wait_for_contents(user.downloads / "data.txt", "written as data"))
        << qel.stderr_text();

    // Sorted bytewise: the long all-l name falls between framed.zip and notes.txt.
    EXPECT_THAT(names_in(user.downloads),
                ::testing::ElementsAre("agenda (1).ics", "agenda.ics", "archive.zip", "data.txt",
                                       "escape.ics", "framed.zip", cut_name, "notes.txt"));
    // escape.ics landed neither one level nor two levels up.
    EXPECT_FALSE(fs::exists(user.user.home / "escape.ics"));
    EXPECT_FALSE(fs::exists(user.user.home.parent_path() / "escape.ics"));
    EXPECT_EQ(qel.stderr_text(), "");
    // A single ready report means none of the downloads navigated the page away.
    EXPECT_EQ(world->server().reports("ready").size(), 1u);
}

// A download cut off mid-body and one answered with 404 must each fail, leave no file, log one
// line and show the failure in the bar.
TEST(Downloads, ADownloadCutOffByTheServerOrRefusedLeavesNothingUnderItsName) {
    QEL_E2E_WORLD_OR_SKIP(world);
    world->server().reset();
    world->server().route("/app", serve_html(kAppPage));
    // The connection closes a eighth of the way through.
    world->server().route("/cut.bin", [](const Request&) {
        Response response =
            attachment("application/octet-stream", "cut.bin", std::string(512 * 1024, 'c'));
        // The server stops after 65536 of the 524288 bytes.
        response.cut_after = 64 * 1024;
        return response;
    });
    // An attachment that is an HTTP error: the engine fails it before it writes anything.
    world->server().route("/gone.ics", [](const Request&) {
        Response response = attachment("text/calendar", "gone.ics", "no such agenda");
        response.status = 404;
        return response;
    });
    PageScripts page(world->server());
    const auto user = DownloadingUser::make(*world);
    RunningQel qel(user.user, user.environment);
    ASSERT_TRUE(world->server().wait_for_report("ready", 60s)) << qel.stderr_text();
    std::string why;
    Accessibility* a11y = Accessibility::get(*world, why);
    ASSERT_NE(a11y, nullptr) << why;
    const pid_t pid = qel.process().pid();

    for (const std::string name : {"cut.bin", "gone.ics"}) {
        page.run("location.href = '/" + name + "';");
        // The expected line names the full path inside the download folder, not just the file
        // name.
        const std::string line = "download of \"" + (user.downloads / name).string() + "\" failed";
        std::string log;
        // Polls stderr up to 600 times, 100 ms apart, until the line appears.
        for (int i = 0; i < 600 && log.find(line) == std::string::npos; ++i) {
            std::this_thread::sleep_for(100ms);
            log = qel.stderr_text();
        }
        EXPECT_EQ(count_lines_with(log, line), 1u) << log;
        // The folder may exist, but it must hold neither a partial file nor anything else under
        // the name.
        EXPECT_THAT(names_in(user.downloads), ::testing::IsEmpty()) << name;
        const auto failed = a11y->wait_for(pid, "label", name, 30s);
        ASSERT_TRUE(failed) << describe(a11y->widgets(pid));
        EXPECT_THAT(*failed, HasSubstr("Échec du téléchargement")) << name;
    }
    // One line for each, and nothing else.
    const std::string log = qel.stderr_text();
    // Exactly two newline-ended lines, one per failed download.
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 2) << log;
    EXPECT_EQ(count_lines_with(log, "nothing is kept under its name"), 2u) << log;
}

// Presses the folder button twice: first with no FileManager1 on the bus, then with the test's
// file manager running.
TEST(Downloads, TheBarShowsTheFileInTheFileManagerOrElseOpensItsFolder) {
    QEL_E2E_WORLD_OR_SKIP(world);
    world->server().reset();
    world->server().route("/app", serve_html(kAppPage));
    world->server().route("/agenda.ics", [](const Request&) {
        return attachment("text/calendar", "agenda.ics", "BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n");
    });
    PageScripts page(world->server());
    const auto user = DownloadingUser::make(*world);
    RunningQel qel(user.user, user.environment);
    ASSERT_TRUE(world->server().wait_for_report("ready", 60s)) << qel.stderr_text();
    page.run("location.href = '/agenda.ics';");
    ASSERT_TRUE(
        wait_for_contents(user.downloads / "agenda.ics", "BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n"));
    std::string why;
    Accessibility* a11y = Accessibility::get(*world, why);
    ASSERT_NE(a11y, nullptr) << why;
    const pid_t pid = qel.process().pid();

    // No file manager on the bus: the folder goes to its default application.
    ASSERT_TRUE(a11y->press(pid, "push button", "Afficher dans le dossier", 30s, why)) << why;
    for (int i = 0; i < 200 && contents(user.recorded).find("XDG_CACHE_HOME") == std::string::npos;
         ++i) {
        std::this_thread::sleep_for(100ms);
    }
    // Exact content: one argument, which is the folder itself and not the file, followed by the
    // user's cache home.
    EXPECT_EQ(contents(user.recorded), "argument " + user.downloads.string() + "\nXDG_CACHE_HOME " +
                                           user.user.cache_home().string() + "\n");

    // With one, the file manager is asked to show the file itself.
    auto manager = TestFileManager::start(world->session_bus().address(), why);
    ASSERT_TRUE(manager) << why;
    ASSERT_TRUE(a11y->press(pid, "push button", "Afficher dans le dossier", 30s, why)) << why;
    for (int i = 0; i < 200 && manager->shown().empty(); ++i) std::this_thread::sleep_for(100ms);
    // ShowItems receives URIs, so the expected value is the file's URI, with the é percent-encoded
    // by g_filename_to_uri.
    gchar* uri = g_filename_to_uri((user.downloads / "agenda.ics").c_str(), nullptr, nullptr);
    EXPECT_THAT(manager->shown(), ::testing::ElementsAre(std::string(uri)));
    g_free(uri);
    EXPECT_EQ(qel.stderr_text(), "");
}

TEST(Downloads, ADownloadFolderThatCannotBeMadeFailsTheDownloadSayingSo) {
    QEL_E2E_WORLD_OR_SKIP(world);
    world->server().reset();
    world->server().route("/app", serve_html(kAppPage));
    world->server().route("/agenda.ics", [](const Request&) {
        return attachment("text/calendar", "agenda.ics", "BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n");
    });
    PageScripts page(world->server());
    const auto user = DownloadingUser::make(*world);
    // The folder named for downloads lies under a file.
    std::ofstream(user.user.home / "not-a-folder") << "a file";
    // Replaces the user-dirs.dirs that make wrote, before qel starts and reads it.
    std::ofstream(user.user.home / ".config" / "user-dirs.dirs")
        << "XDG_DOWNLOAD_DIR=\"$HOME/not-a-folder/Downloads\"\n";
    RunningQel qel(user.user, user.environment);
    ASSERT_TRUE(world->server().wait_for_report("ready", 60s)) << qel.stderr_text();

    page.run("location.href = '/agenda.ics';");
    std::string why;
    Accessibility* a11y = Accessibility::get(*world, why);
    ASSERT_NE(a11y, nullptr) << why;
    const pid_t pid = qel.process().pid();
    const auto failed = a11y->wait_for(pid, "label", "agenda.ics", 30s);
    ASSERT_TRUE(failed) << describe(a11y->widgets(pid));
    EXPECT_THAT(*failed, HasSubstr("Échec du téléchargement"));
    // The message gives the bare file name, followed by the folder that could not be made and the
    // OS error.
    EXPECT_EQ(qel.stderr_text(),
              "download of \"agenda.ics\" failed, the file cannot be written (cannot create the "
              "folder \"" +
                  (user.user.home / "not-a-folder" / "Downloads").string() +
                  "\": Not a directory (os error 20)); nothing is kept under its name\n");
    // Nowhere else either.
    EXPECT_FALSE(fs::exists(user.user.home / "agenda.ics"));
}

// Closes the window while a download is stalled, then checks that qel exits with 0 and removes the
// file whose name it had reserved.
TEST(Downloads, AWindowClosedMidDownloadLeavesNothingUnderItsName) {
    QEL_E2E_WORLD_OR_SKIP(world);
    world->server().reset();
    world->server().route("/app", serve_html(kAppPage));
    // A part of the body, then nothing more until the connection ends.
    world->server().route("/endless.bin", [](const Request&) {
        Response response =
            attachment("application/octet-stream", "endless.bin", std::string(1024 * 1024, 'e'));
        response.cut_after = 64 * 1024;
        // After 65536 bytes the server sends nothing more but keeps the connection open, so the
        // download keeps running until qel ends it.
        response.hold_open = true;
        return response;
    });
    PageScripts page(world->server());
    const auto user = DownloadingUser::make(*world);
    RunningQel qel(user.user, user.environment);
    ASSERT_TRUE(world->server().wait_for_report("ready", 60s)) << qel.stderr_text();
    std::string why;
    Accessibility* a11y = Accessibility::get(*world, why);
    ASSERT_NE(a11y, nullptr) << why;
    const pid_t pid = qel.process().pid();
    const auto window = world->display().wait_for_window(pid, 20s);
    ASSERT_TRUE(window);

    page.run("location.href = '/endless.bin';");
    const auto running = a11y->wait_for(pid, "label", "endless.bin", 30s);
    ASSERT_TRUE(running) << describe(a11y->widgets(pid));
    EXPECT_THAT(*running, HasSubstr("Téléchargement de"));
    EXPECT_TRUE(fs::exists(user.downloads / "endless.bin"));  // its name is reserved meanwhile

    // Asks for the window to be closed, as a user would; qel must then exit by itself within 30 s.
    world->display().request_close(window->id);
    const auto ended = qel.process().wait_for_exit(30s);
    ASSERT_TRUE(ended);
    EXPECT_EQ(ended->code, 0) << ended->describe();
    // The name held during the download is free again after exit.
    EXPECT_FALSE(fs::exists(user.downloads / "endless.bin"))
        << ::testing::PrintToString(names_in(user.downloads));
}

}  // namespace
}  // namespace qel::e2e::window
