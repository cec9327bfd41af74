#pragma once

// The test's web server: libsoup's SoupServer on its own thread, listening on 127.0.0.1 with
// HTTPS on 443 and 8443 and plain HTTP on 80. A test supplies routes (exact path -> handler);
// pages send results with a POST to "/report?name=<name>", which the test waits for by name.

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace qel::e2e {

struct Request {
    std::string method;
    std::string scheme;  // "https" or "http"
    std::string host;    // the Host header, port included when one was sent
    int port = 0;        // the port the request came in on
    std::string path;
    std::optional<std::string> query;
    std::string body;
    std::map<std::string, std::string> headers;  // names in lower case
};

struct Response {
    int status = 200;
    std::string content_type = "text/html; charset=utf-8";
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
    // When set (above 0): the whole body's length is announced, this many bytes of it are sent,
    // then the connection is closed under the response, or left open with nothing more sent when
    // `hold_open` is set.
    std::optional<std::size_t> cut_after = std::nullopt;
    bool hold_open = false;
};

using Handler = std::function<Response(const Request&)>;

// A page that answers every request with `html`.
Handler serve_html(std::string html);

class WebServer {
public:
    static constexpr int kHttpsPort = 443;
    static constexpr int kOtherHttpsPort = 8443;
    static constexpr int kHttpPort = 80;

    // Starts the server thread; gives nullptr and the reason when it cannot listen.
    static std::unique_ptr<WebServer> start(const std::filesystem::path& certificate,
                                            const std::filesystem::path& key, std::string& error);
    ~WebServer();
    WebServer(const WebServer&) = delete;
    WebServer& operator=(const WebServer&) = delete;

    // Answers requests for `path` (any host, scheme and port) with `handler`; unknown paths get
    // 404. Replaces an earlier handler for the path.
    void route(const std::string& path, Handler handler);
    // Forgets every route, request and report (between tests).
    void reset();

    // Waits up to `limit` for the `count`-th report named `name` and gives its body.
    std::optional<std::string> wait_for_report(const std::string& name,
                                               std::chrono::milliseconds limit,
                                               std::size_t count = 1);
    // Every report named `name` so far, oldest first.
    std::vector<std::string> reports(const std::string& name);
    // Every request served so far (reports included), oldest first.
    std::vector<Request> requests();

    // The host goes away: every listening socket and open connection is closed, so that
    // connections are refused until `listen_again`.
    void stop_listening();
    // Listens again on every port, with the certificate it started with or, when given, another
    // one (`certificate` and `key` files). Gives the reason when it cannot.
    [[nodiscard]] std::optional<std::string> listen_again(
        const std::optional<std::pair<std::filesystem::path, std::filesystem::path>>& other =
            std::nullopt);

    struct Impl;

private:
    explicit WebServer(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace qel::e2e
