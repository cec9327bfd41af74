/*
 * Starts a headless weston that loads the harness's probe module, then talks to that module over
 * its own UNIX socket. `start` puts the runtime folder and probe path into weston's environment
 * and polls until the compositor socket exists and a "list" request gets a complete answer. Every
 * later query goes through `ask`, which opens one connection per request line and reads until the
 * module closes it. `toplevels` parses the list answer, `wait_for_toplevel` polls it, and the
 * request methods turn the module's short reply lines into a count or a yes/no. The destructor
 * stops weston with SIGTERM.
 */
#include "e2e/harness/wayland_display.hpp"

#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <sstream>
#include <thread>

namespace qel::e2e {

namespace {

// A name relative to XDG_RUNTIME_DIR, so weston creates its socket in the runtime folder and
// `socket_` is runtime/kSocketName.
constexpr const char* kSocketName = "wayland-qel-e2e";
// The probe's socket file; its full path reaches the module through QEL_E2E_WESTON_PROBE.
constexpr const char* kProbeName = "qel-e2e-probe";

// Splits "WxH" at the first 'x': "300x200" gives {300, 200}. Text without an 'x' gives {0, 0}, and
// atoi makes non-numeric parts 0, which both read as "no limit".
std::pair<int, int> parse_size(const std::string& text) {
    const auto x = text.find('x');
    if (x == std::string::npos) return {0, 0};
    return {std::atoi(text.substr(0, x).c_str()), std::atoi(text.substr(x + 1).c_str())};
}

// One line of the probe's "list" answer: tab-separated key=value fields.
WaylandToplevel parse_toplevel(const std::string& line) {
    // Keys missing from the line leave the struct's defaults: 0, empty, false.
    WaylandToplevel out;
    std::stringstream fields(line);
    std::string item;
    while (std::getline(fields, item, '\t')) {
        const auto equals = item.find('=');
        // The split is at the first '=', so a title holding '=' keeps it; items without any '='
        // are skipped.
        if (equals == std::string::npos) continue;
        const std::string key = item.substr(0, equals);
        const std::string value = item.substr(equals + 1);
        if (key == "pid") out.pid = std::atoi(value.c_str());
        if (key == "app_id") out.app_id = value;
        if (key == "title") out.title = value;
        if (key == "width") out.width = std::atoi(value.c_str());
        if (key == "height") out.height = std::atoi(value.c_str());
        if (key == "min") out.min_size = parse_size(value);
        if (key == "max") out.max_size = parse_size(value);
        // Only the exact value "1" counts as activated.
        if (key == "activated") out.activated = value == "1";
    }
    return out;
}

}  // namespace

std::unique_ptr<WaylandDisplay> WaylandDisplay::start(const std::filesystem::path& scratch,
                                                      std::string& error) {
    // libwayland and weston want the runtime folder private to its user.
    const std::filesystem::path runtime = scratch / "wayland-runtime";
    std::filesystem::create_directories(runtime);
    ::chmod(runtime.c_str(), 0700);
    // Built from the same folder as XDG_RUNTIME_DIR, so it names the socket weston creates from
    // --socket.
    const std::filesystem::path socket = runtime / kSocketName;
    const std::filesystem::path probe = runtime / kProbeName;

    Environment environment = base_environment();
    environment["XDG_RUNTIME_DIR"] = runtime;
    environment["QEL_E2E_WESTON_PROBE"] = probe;
    // --idle-time=0: the compositor never blanks or locks the screen during a long test;
    // --use-pixman: it renders its frames, so that a screenshot shows what a user would see.
    ChildProcess server({.argv = {"/usr/bin/weston", "--backend=headless-backend.so",
                                  std::string("--socket=") + kSocketName, "--width=1600",
                                  "--height=1200", "--use-pixman", "--idle-time=0", "--no-config",
                                  std::string("--modules=") + QEL_E2E_WESTON_PROBE_MODULE,
                                  "--log=" + (scratch / "weston.log").string()},
                         .environment = environment,
                         .stdout_file = scratch / "weston.out",
                         .stderr_file = scratch / "weston.err"});
    // The object is built before weston is known to be up so that `toplevels()` can serve as the
    // readiness check. Returning nullptr destroys it, and its destructor then stops weston.
    auto out = std::unique_ptr<WaylandDisplay>(new WaylandDisplay(socket, probe, std::move(server)));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        // The 50 ms wait both paces the loop and catches a weston that exits during startup.
        if (auto ended = out->server_.wait_for_exit(std::chrono::milliseconds(50))) {
            error = "weston ended at once (" + ended->describe() + "): " +
                    read_file(scratch / "weston.log");
            return nullptr;
        }
        // The probe module is loaded after the compositor's socket is listening.
        if (std::filesystem::exists(socket) && out->toplevels()) return out;
    }
    // Reached after 20 s without an answer; the log is attached so the failure explains itself.
    error = "weston did not come up on " + socket.string() + ": " + read_file(scratch / "weston.log");
    return nullptr;
}

WaylandDisplay::WaylandDisplay(std::filesystem::path socket, std::filesystem::path probe,
                               ChildProcess server)
    : socket_(std::move(socket)), probe_(std::move(probe)), server_(std::move(server)) {}

// Passes SIGTERM and a five-second limit to the child's `stop`.
WaylandDisplay::~WaylandDisplay() { server_.stop(SIGTERM, std::chrono::seconds(5)); }

// One request per connection: write the line, then read until the module closes its end.
std::optional<std::string> WaylandDisplay::ask(const std::string& request) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path must also hold the terminating NUL, so a path of sizeof(sun_path) bytes or more is
    // refused rather than cut short.
    if (probe_.string().size() >= sizeof address.sun_path) return std::nullopt;
    std::strcpy(address.sun_path, probe_.c_str());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return std::nullopt;
    // A read that sees nothing for 5 s fails with -1. The loop then ends with n < 0, and the
    // answer counts as missing.
    const timeval limit{.tv_sec = 5, .tv_usec = 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    std::optional<std::string> reply;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
        const std::string line = request + "\n";
        // A short write is treated as no answer.
        if (::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size())) {
            std::string text;
            char buffer[4096];
            ssize_t n = 0;
            while ((n = ::read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<std::size_t>(n));
            // Only a clean end of stream gives a reply; a read error or timeout drops any partial
            // text.
            if (n == 0) reply = std::move(text);
        }
    }
    ::close(fd);
    return reply;
}

std::optional<std::vector<WaylandToplevel>> WaylandDisplay::toplevels() {
    const auto reply = ask("list");
    // A complete answer ends with its "end" line.
    if (!reply || reply->size() < 4 || reply->substr(reply->size() - 4) != "end\n") return std::nullopt;
    std::vector<WaylandToplevel> out;
    std::stringstream lines(*reply);
    std::string line;
    while (std::getline(lines, line) && line != "end") out.push_back(parse_toplevel(line));
    return out;
}

std::optional<WaylandToplevel> WaylandDisplay::wait_for_toplevel(pid_t pid,
                                                                 std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        // A failed answer counts as an empty list, so polling goes on until the deadline.
        for (const WaylandToplevel& toplevel : toplevels().value_or(std::vector<WaylandToplevel>{})) {
            if (toplevel.pid == pid) return toplevel;
        }
        // The deadline is checked before each poll, so a zero `limit` gives nullopt without
        // asking.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return std::nullopt;
}

int WaylandDisplay::request_close(pid_t pid) {
    const auto reply = ask("close " + std::to_string(pid));
    // For "closed 2\n", atoi from offset 7, past "closed ", reads 2 and stops at the newline. Any
    // other reply, or none, gives 0.
    if (!reply || reply->rfind("closed ", 0) != 0) return 0;
    return std::atoi(reply->c_str() + 7);
}

int WaylandDisplay::request_size(pid_t pid, int width, int height) {
    const auto reply = ask("resize " + std::to_string(pid) + " " + std::to_string(width) + " " +
                           std::to_string(height));
    if (!reply || reply->rfind("resized ", 0) != 0) return 0;
    // Offset 8 skips "resized "; a missing or different reply gives 0.
    return std::atoi(reply->c_str() + 8);
}

bool WaylandDisplay::click(pid_t pid, int x, int y) {
    // "no window\n", "unknown request\n" or no answer all give false.
    return ask("click " + std::to_string(pid) + " " + std::to_string(x) + " " + std::to_string(y)) ==
           "clicked\n";
}

bool WaylandDisplay::screenshot(const std::filesystem::path& png) {
    // The compositor writes the raw frame beside the target, e.g. "out.png" -> "out.png.ppm".
    const std::filesystem::path ppm = png.string() + ".ppm";
    const auto reply = ask("shot " + ppm.string());
    if (!reply || reply->rfind("shot ", 0) != 0) return false;
    // Converts the PPM with ImageMagick's convert, logging to "<png>.log"; exit code 0 means the
    // PNG was written.
    const auto converted = run_command({"/usr/bin/convert", ppm.string(), png.string()},
                                       png.string() + ".log");
    std::error_code ignored;
    // The PPM is removed whatever the conversion gave, and a removal error is ignored.
    std::filesystem::remove(ppm, ignored);
    return converted.code == 0;
}

}  // namespace qel::e2e
