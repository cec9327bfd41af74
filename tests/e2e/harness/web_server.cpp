/*
 * Runs a libsoup server for HTTPS and plain HTTP on its own thread and GMainContext, and records
 * what it serves. `start` spawns the thread, which makes the context its default, builds and
 * listens through `Impl::serve`, passes the outcome back through a promise and then runs the main
 * loop until the destructor asks it to quit. Requests are answered in `Impl::answer` on that
 * thread. Routes, reports and the request log are shared with the test's thread under
 * `Impl::mutex`, and each report's arrival wakes `wait_for_report` through the condition variable.
 * `stop_listening` and `listen_again` hand their work to the server thread with
 * `on_server_thread`, so the SoupServer is only touched there.
 */
#include "e2e/harness/web_server.hpp"

#include <libsoup/soup.h>

#include <algorithm>
#include <cctype>
#include <future>

namespace qel::e2e {

namespace {

// Lets a unique_ptr drop a GObject reference, so objects made in `serve` are released on every
// return path.
template <class T>
struct GObjectDeleter {
    void operator()(T* object) const { g_object_unref(object); }
};
template <class T>
using GObjectPtr = std::unique_ptr<T, GObjectDeleter<T>>;

struct MainContextDeleter {
    void operator()(GMainContext* context) const { g_main_context_unref(context); }
};
struct MainLoopDeleter {
    void operator()(GMainLoop* loop) const { g_main_loop_unref(loop); }
};

}  // namespace

// Each call gives 200 with the same copied HTML, whatever the request.
Handler serve_html(std::string html) {
    return [html = std::move(html)](const Request&) { return Response{.status = 200, .content_type = "text/html; charset=utf-8", .body = html, .headers = {}};
    };
}

struct WebServer::Impl {
    // Guards routes, reports and requests, which the server thread writes and the test thread
    // reads or clears.
    std::mutex mutex;
    std::condition_variable changed;
    std::map<std::string, Handler> routes;
    std::map<std::string, std::vector<std::string>> reports;
    std::vector<Request> requests;

    std::filesystem::path certificate;
    std::filesystem::path key;
    // A context of its own, so its sources run only on the server thread. `loop` is declared after
    // it, so it is built from it and released before it.
    std::unique_ptr<GMainContext, MainContextDeleter> context{g_main_context_new()};
    std::unique_ptr<GMainLoop, MainLoopDeleter> loop{g_main_loop_new(context.get(), FALSE)};
    GObjectPtr<SoupServer> server;
    std::thread thread;

    // On the server thread: a new SoupServer with the certificate in these files, listening on
    // every port. Gives the reason when it cannot.
    std::string serve(const std::filesystem::path& certificate_file, const std::filesystem::path& key_file) {
        // Dropping the previous server first closes its listeners, so the ports are free to bind
        // again.
        server.reset();
        GError* raw_error = nullptr;
        GTlsCertificate* tls = g_tls_certificate_new_from_files(certificate_file.c_str(),
                                                                key_file.c_str(), &raw_error);
        if (tls == nullptr) {
            std::string failure = std::string("cannot read the server certificate: ") + raw_error->message;
            g_error_free(raw_error);
            return failure;
        }
        // The server takes its own reference through the "tls-certificate" property, so this
        // function's reference is dropped right after.
        server.reset(static_cast<SoupServer*>(g_object_new(
            SOUP_TYPE_SERVER, "tls-certificate", tls, "server-header", "qel-e2e", nullptr)));
        g_object_unref(tls);
        // A null path registers one handler for every path; the actual routing happens in
        // `answer`.
        soup_server_add_handler(server.get(), nullptr, &Impl::on_request, this, nullptr);
        const std::pair<int, SoupServerListenOptions> listeners[] = {
            {kHttpsPort, SOUP_SERVER_LISTEN_HTTPS},
            {kOtherHttpsPort, SOUP_SERVER_LISTEN_HTTPS},
            {kHttpPort, static_cast<SoupServerListenOptions>(0)}};
        for (const auto& [port, options] : listeners) {
            // Binds IPv4 loopback only, so the server is reachable only at 127.0.0.1.
            GObjectPtr<GInetAddress> loopback(g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4));
            GObjectPtr<GSocketAddress> address(
                g_inet_socket_address_new(loopback.get(), static_cast<guint16>(port)));
            GError* listen_error = nullptr;
            // Stops at the first port that fails; the ports already listening stay with the server
            // until it is next reset.
            if (!soup_server_listen(server.get(), address.get(), options, &listen_error)) {
                std::string failure = "cannot listen on port " + std::to_string(port) + ": " +
                                      listen_error->message;
                g_error_free(listen_error);
                return failure;
            }
        }
        // An empty string means success, and callers test `empty()`.
        return {};
    }

    // Runs `work` on the server thread and waits for it.
    template <class F>
    auto on_server_thread(F work) -> decltype(work()) {
        // The packaged task holds either the result or the exception, which `done.get()` returns
        // or rethrows on the caller's thread.
        std::packaged_task<decltype(work())()> task(std::move(work));
        auto done = task.get_future();
        // The pointer to this stack-held task stays valid because `done.get()` blocks until the
        // callback has run.
        g_main_context_invoke_full(
            context.get(), G_PRIORITY_DEFAULT,
            [](gpointer data) -> gboolean {
                (*static_cast<decltype(task)*>(data))();
                return G_SOURCE_REMOVE;
            },
            &task, nullptr);
        // Blocks until the server thread dispatches the task, so it needs that thread's main loop
        // to be running or about to run.
        return done.get();
    }

    static void on_request(SoupServer*, SoupServerMessage* message, const char* path, GHashTable*,
                           gpointer self) {
        static_cast<Impl*>(self)->answer(message, path);
    }

    void answer(SoupServerMessage* message, const char* path) {
        Request request;
        request.method = soup_server_message_get_method(message);
        GUri* uri = soup_server_message_get_uri(message);
        request.scheme = g_uri_get_scheme(uri);
        // The port of the listener the connection came in on, e.g. 8443.
        if (auto* local = G_INET_SOCKET_ADDRESS(soup_server_message_get_local_address(message))) {
            request.port = g_inet_socket_address_get_port(local);
        }
        request.path = path;
        if (const char* query = g_uri_get_query(uri)) request.query = query;
        SoupMessageBody* body = soup_server_message_get_request_body(message);
        // A GBytes may give null data for an empty body, which the assignment below turns into "".
        GBytes* bytes = soup_message_body_flatten(body);
        gsize size = 0;
        const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
        request.body.assign(data == nullptr ? "" : data, size);
        g_bytes_unref(bytes);
        SoupMessageHeadersIter iter;
        soup_message_headers_iter_init(&iter, soup_server_message_get_request_headers(message));
        const char* name = nullptr;
        const char* value = nullptr;
        // Names are lowercased; a header sent twice keeps its last value, because the map entry is
        // overwritten.
        while (soup_message_headers_iter_next(&iter, &name, &value)) {
            std::string lower = name;
            std::transform(lower.begin(), lower.end(), lower.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            request.headers[lower] = value;
        }
        if (auto host = request.headers.find("host"); host != request.headers.end()) {
            request.host = host->second;
        }

        // The handler is copied under the lock and called after it is released. A slow handler
        // then does not block `route` or `reset`, and a route replaced mid-call does not affect
        // the running call.
        Handler handler;
        {
            std::lock_guard lock(mutex);
            requests.push_back(request);
            if (request.path == "/report") {
                std::string report_name = "report";
                // "name=greeting" files the body under "greeting". Without that query prefix it
                // goes under "report".
                if (request.query && request.query->starts_with("name=")) {
                    report_name = request.query->substr(5);
                }
                reports[report_name].push_back(request.body);
                changed.notify_all();
            } else if (auto found = routes.find(request.path); found != routes.end()) {
                handler = found->second;
            }
        }
        Response response;
        // This branch comes before the route lookup, so a route registered for "/report" is never
        // called.
        if (request.path == "/report") {
            // Pages on other origins may report too.
            response = Response{.status = 204, .content_type = "text/plain", .body = "",
                                .headers = {{"Access-Control-Allow-Origin", "*"}}};
        } else if (handler) {
            response = handler(request);
        } else {
            response = Response{.status = 404, .content_type = "text/plain",
                                .body = "no route for " + request.path, .headers = {}};
        }
        soup_server_message_set_status(message, static_cast<guint>(response.status), nullptr);
        SoupMessageHeaders* headers = soup_server_message_get_response_headers(message);
        // Handler headers are appended first. Cache-Control is then replaced, so "no-store" wins
        // over any value the handler set.
        for (const auto& [header, header_value] : response.headers) {
            soup_message_headers_append(headers, header.c_str(), header_value.c_str());
        }
        soup_message_headers_replace(headers, "Cache-Control", "no-store");
        // An unset `cut_after`, or 0, gives a normal, complete response.
        if (response.cut_after && *response.cut_after > 0) {
            cut_off(message, response);
            return;
        }
        // SOUP_MEMORY_COPY copies the body, because `response` goes out of scope when this
        // returns.
        soup_server_message_set_response(message, response.content_type.c_str(), SOUP_MEMORY_COPY,
                                         response.body.data(), response.body.size());
    }

    // Announces the whole body, sends its first `cut_after` bytes as one chunk and, once that is
    // written, shuts the connection's sending side: the client sees the body end early (or, with
    // `hold_open`, waits for the rest for ever).
    static void cut_off(SoupServerMessage* message, const Response& response) {
        SoupMessageHeaders* headers = soup_server_message_get_response_headers(message);
        soup_message_headers_set_content_type(headers, response.content_type.c_str(), nullptr);
        // With a 1000-byte body and `cut_after` 300, Content-Length says 1000 and only 300 bytes
        // are queued. A `cut_after` above the body size sends the whole body.
        soup_message_headers_set_content_length(headers, static_cast<goffset>(response.body.size()));
        const std::size_t sent = std::min(*response.cut_after, response.body.size());
        soup_message_body_append(soup_server_message_get_response_body(message), SOUP_MEMORY_COPY,
                                 response.body.data(), sent);
        if (response.hold_open) return;
        // The "+" turns the captureless lambda into a plain function pointer for G_CALLBACK.
        // Shutting only the sending side ends the stream before the announced length.
        g_signal_connect(message, "wrote-chunk", G_CALLBACK(+[](SoupServerMessage* written, gpointer) {
                             if (GSocket* socket = soup_server_message_get_socket(written)) {
                                 g_socket_shutdown(socket, FALSE, TRUE, nullptr);
                             }
                         }),
                         nullptr);
    }
};

std::unique_ptr<WebServer> WebServer::start(const std::filesystem::path& certificate,
                                            const std::filesystem::path& key, std::string& error) {
    auto impl = std::make_unique<Impl>();
    impl->certificate = certificate;
    impl->key = key;
    std::promise<std::string> listening;
    auto ready = listening.get_future();
    Impl* self = impl.get();
    // The thread runs serve on the new context, then the main loop only on success, and drops the
    // server before it pops the context.
    impl->thread = std::thread([self, &listening] {
        g_main_context_push_thread_default(self->context.get());
        const std::string failure = self->serve(self->certificate, self->key);
        listening.set_value(failure);
        if (failure.empty()) g_main_loop_run(self->loop.get());
        self->server.reset();
        g_main_context_pop_thread_default(self->context.get());
    });
    // Blocks until the thread has tried every port; an empty string means all of them listen.
    error = ready.get();
    if (!error.empty()) {
        // After a failure the thread skips the main loop, so the join returns without waiting on
        // it.
        impl->thread.join();
        return nullptr;
    }
    return std::unique_ptr<WebServer>(new WebServer(std::move(impl)));
}

WebServer::WebServer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

WebServer::~WebServer() {
    // The quit runs on the server thread through the context. The join must finish before `impl_`
    // is destroyed, because a joinable std::thread ends the program in its destructor.
    GMainLoop* loop = impl_->loop.get();
    g_main_context_invoke(impl_->context.get(),
                          [](gpointer data) -> gboolean {
                              g_main_loop_quit(static_cast<GMainLoop*>(data));
                              return G_SOURCE_REMOVE;
                          },
                          loop);
    impl_->thread.join();
}

void WebServer::route(const std::string& path, Handler handler) {
    std::lock_guard lock(impl_->mutex);
    impl_->routes[path] = std::move(handler);
}

// Leaves the listeners and open connections as they are.
void WebServer::reset() {
    std::lock_guard lock(impl_->mutex);
    impl_->routes.clear();
    impl_->reports.clear();
    impl_->requests.clear();
}

std::optional<std::string> WebServer::wait_for_report(const std::string& name,
                                                      std::chrono::milliseconds limit,
                                                      std::size_t count) {
    std::unique_lock lock(impl_->mutex);
    // Wakes when `name` has at least `count` reports. With `count` 2 it waits for the second one
    // and gives index 1.
    const bool arrived = impl_->changed.wait_for(lock, limit, [&] {
        auto found = impl_->reports.find(name);
        return found != impl_->reports.end() && found->second.size() >= count;
    });
    if (!arrived) return std::nullopt;
    return impl_->reports[name][count - 1];
}

std::vector<std::string> WebServer::reports(const std::string& name) {
    std::lock_guard lock(impl_->mutex);
    auto found = impl_->reports.find(name);
    // Gives a copy, so the caller reads it without the lock.
    return found == impl_->reports.end() ? std::vector<std::string>{} : found->second;
}

std::vector<Request> WebServer::requests() {
    std::lock_guard lock(impl_->mutex);
    return impl_->requests;
}

}  // namespace qel::e2e

namespace qel::e2e {

void WebServer::stop_listening() {
    // Dropping the server closes its listeners and every client connection.
    impl_->on_server_thread([this] { impl_->server.reset(); });
}

std::optional<std::string> WebServer::listen_again(
    const std::optional<std::pair<std::filesystem::path, std::filesystem::path>>& other) {
    const auto certificate = other ? other->first : impl_->certificate;
    const auto key = other ? other->second : impl_->key;
    // Capturing by reference holds up because `on_server_thread` returns only after the work has
    // run.
    const std::string failure =
        impl_->on_server_thread([this, &certificate, &key] { return impl_->serve(certificate, key); });
    if (failure.empty()) return std::nullopt;
    return failure;
}

}  // namespace qel::e2e
