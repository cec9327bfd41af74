// A weston module of the tests (loaded with `weston --modules=<this .so>`): it lets a test read
// what the compositor knows of the mapped top-level windows and ask a window to close, the way a
// desktop's close button or "close window" shortcut does (xdg_toplevel.close).
//
// It listens on the UNIX stream socket named by QEL_E2E_WESTON_PROBE. One request a connection,
// one line each, answered before the connection is closed:
//   "list\n"       one line per mapped desktop surface, tab-separated key=value fields:
//                  pid, app_id, title, width and height (the window geometry, without the shadow
//                  the client draws around it), min and max ("WxH", 0 for no limit: the last
//                  xdg_toplevel.set_min_size and set_max_size the client sent), activated (1 or
//                  0); then "end\n".
//   "close PID\n"  sends close to every mapped desktop surface of process PID; "closed N\n".
//   "resize PID W H\n"  asks every mapped desktop surface of process PID to take a window
//                  geometry of W x H (xdg_toplevel.configure), as a user's drag or a tiling
//                  layout does; "resized N\n".
//   "click PID X Y\n"  moves the seat's pointer to X, Y in the window geometry of the first mapped
//                  window of process PID and clicks the left button there, as a user does;
//                  "clicked\n", or "no window\n".
//   "shot PATH\n"  writes the first output's last frame to PATH as a binary PPM; "shot WxH\n",
//                  or "no shot\n" when the compositor does not render (weston needs
//                  --use-pixman for that).
// Requests run on the compositor's own event loop, so what they read is never half updated.
//
// The headless backend has no input devices, so the compositor would offer no seat at all; every
// desktop has one, and GTK warns on each window without it. The module adds a seat with a
// keyboard and a pointer, which only the "click" request drives.

#include <libweston-desktop/libweston-desktop.h>
#include <libweston/libweston.h>
#include <linux/input-event-codes.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>
#include <wayland-server-core.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

// Exported by libweston 10 but declared only in its internal header.
extern "C" {
void weston_seat_init(weston_seat* seat, weston_compositor* compositor, const char* name);
int weston_seat_init_keyboard(weston_seat* seat, xkb_keymap* keymap);
int weston_seat_init_pointer(weston_seat* seat);
void weston_seat_release(weston_seat* seat);
void notify_motion_absolute(weston_seat* seat, const timespec* time, double x, double y);
void notify_button(weston_seat* seat, const timespec* time, int32_t button,
                   wl_pointer_button_state state);
void notify_pointer_frame(weston_seat* seat);
}

namespace {

struct Probe;

// The size limits one xdg_toplevel asked for. Weston 10 keeps them but does not give them out
// (its getters answer 0 x 0), so the probe reads them off the requests as they arrive.
struct SizeLimits {
    Probe* probe = nullptr;
    void* desktop_surface = nullptr;  // the xdg_toplevel resource's user data
    weston_size min{0, 0};
    weston_size max{0, 0};
    wl_listener resource_destroyed{};
};

struct Probe {
    weston_compositor* compositor = nullptr;
    int listen_fd = -1;
    wl_event_source* source = nullptr;
    std::string socket_path;
    wl_listener destroy_listener{};
    wl_protocol_logger* logger = nullptr;
    std::map<void*, SizeLimits*> limits;  // by desktop surface
    weston_seat seat{};
};

void on_toplevel_resource_destroyed(wl_listener* listener, void*) {
    SizeLimits* limits = wl_container_of(listener, limits, resource_destroyed);
    wl_list_remove(&limits->resource_destroyed.link);
    limits->probe->limits.erase(limits->desktop_surface);
    delete limits;
}

void on_protocol_message(void* data, wl_protocol_logger_type direction,
                         const wl_protocol_logger_message* message) {
    if (direction != WL_PROTOCOL_LOGGER_REQUEST || message->arguments_count != 2) return;
    if (std::strcmp(wl_resource_get_class(message->resource), "xdg_toplevel") != 0) return;
    const bool min = std::strcmp(message->message->name, "set_min_size") == 0;
    const bool max = std::strcmp(message->message->name, "set_max_size") == 0;
    if (!min && !max) return;
    auto* probe = static_cast<Probe*>(data);
    void* surface = wl_resource_get_user_data(message->resource);
    auto found = probe->limits.find(surface);
    if (found == probe->limits.end()) {
        auto* made = new SizeLimits{.probe = probe, .desktop_surface = surface, .min = {0, 0},
                                    .max = {0, 0}, .resource_destroyed = {}};
        made->resource_destroyed.notify = &on_toplevel_resource_destroyed;
        wl_resource_add_destroy_listener(message->resource, &made->resource_destroyed);
        found = probe->limits.emplace(surface, made).first;
    }
    const weston_size size{message->arguments[0].i, message->arguments[1].i};
    (min ? found->second->min : found->second->max) = size;
}

// Every desktop surface that has a view in one of the compositor's layers, that is, every
// mapped window (and popup) of every client.
std::vector<weston_desktop_surface*> mapped_desktop_surfaces(weston_compositor* compositor) {
    std::vector<weston_desktop_surface*> out;
    weston_layer* layer = nullptr;
    wl_list_for_each(layer, &compositor->layer_list, link) {
        weston_view* view = nullptr;
        wl_list_for_each(view, &layer->view_list.link, layer_link.link) {
            if (view->surface == nullptr || !weston_surface_is_desktop_surface(view->surface)) {
                continue;
            }
            weston_desktop_surface* surface = weston_surface_get_desktop_surface(view->surface);
            bool seen = false;
            for (weston_desktop_surface* known : out) seen = seen || known == surface;
            if (!seen) out.push_back(surface);
        }
    }
    return out;
}

// A field value on one line: tabs and line breaks would end the field early.
std::string field(const char* text) {
    std::string out = text == nullptr ? "" : text;
    for (char& c : out) {
        if (c == '\t' || c == '\n') c = ' ';
    }
    return out;
}

std::string list_surfaces(Probe* probe) {
    std::string out;
    for (weston_desktop_surface* surface : mapped_desktop_surfaces(probe->compositor)) {
        const weston_geometry geometry = weston_desktop_surface_get_geometry(surface);
        const auto limits = probe->limits.find(surface);
        const weston_size min = limits == probe->limits.end() ? weston_size{0, 0} : limits->second->min;
        const weston_size max = limits == probe->limits.end() ? weston_size{0, 0} : limits->second->max;
        out += "pid=" + std::to_string(weston_desktop_surface_get_pid(surface));
        out += "\tapp_id=" + field(weston_desktop_surface_get_app_id(surface));
        out += "\ttitle=" + field(weston_desktop_surface_get_title(surface));
        out += "\twidth=" + std::to_string(geometry.width);
        out += "\theight=" + std::to_string(geometry.height);
        out += "\tmin=" + std::to_string(min.width) + "x" + std::to_string(min.height);
        out += "\tmax=" + std::to_string(max.width) + "x" + std::to_string(max.height);
        out += "\tactivated=";
        out += weston_desktop_surface_get_activated(surface) ? "1" : "0";
        out += "\n";
    }
    return out + "end\n";
}

std::string close_surfaces(weston_compositor* compositor, pid_t pid) {
    int closed = 0;
    for (weston_desktop_surface* surface : mapped_desktop_surfaces(compositor)) {
        if (weston_desktop_surface_get_pid(surface) != pid) continue;
        weston_desktop_surface_close(surface);
        ++closed;
    }
    return "closed " + std::to_string(closed) + "\n";
}

std::string resize_surfaces(weston_compositor* compositor, const std::string& arguments) {
    int pid = 0;
    int width = 0;
    int height = 0;
    if (std::sscanf(arguments.c_str(), "%d %d %d", &pid, &width, &height) != 3) {
        return "unknown request\n";
    }
    int resized = 0;
    for (weston_desktop_surface* surface : mapped_desktop_surfaces(compositor)) {
        if (weston_desktop_surface_get_pid(surface) != pid) continue;
        weston_desktop_surface_set_size(surface, width, height);
        ++resized;
    }
    return "resized " + std::to_string(resized) + "\n";
}

// The view through which a desktop surface is shown, if it is mapped.
weston_view* view_of(weston_compositor* compositor, weston_desktop_surface* surface) {
    weston_layer* layer = nullptr;
    wl_list_for_each(layer, &compositor->layer_list, link) {
        weston_view* view = nullptr;
        wl_list_for_each(view, &layer->view_list.link, layer_link.link) {
            if (view->surface == weston_desktop_surface_get_surface(surface)) return view;
        }
    }
    return nullptr;
}

std::string click(Probe* probe, const std::string& arguments) {
    int pid = 0;
    double x = 0;
    double y = 0;
    if (std::sscanf(arguments.c_str(), "%d %lf %lf", &pid, &x, &y) != 3) return "unknown request\n";
    for (weston_desktop_surface* surface : mapped_desktop_surfaces(probe->compositor)) {
        if (weston_desktop_surface_get_pid(surface) != pid) continue;
        weston_view* view = view_of(probe->compositor, surface);
        if (view == nullptr) continue;
        const weston_geometry geometry = weston_desktop_surface_get_geometry(surface);
        const double global_x = view->geometry.x + geometry.x + x;
        const double global_y = view->geometry.y + geometry.y + y;
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        notify_motion_absolute(&probe->seat, &now, global_x, global_y);
        notify_pointer_frame(&probe->seat);
        notify_button(&probe->seat, &now, BTN_LEFT, WL_POINTER_BUTTON_STATE_PRESSED);
        notify_pointer_frame(&probe->seat);
        notify_button(&probe->seat, &now, BTN_LEFT, WL_POINTER_BUTTON_STATE_RELEASED);
        notify_pointer_frame(&probe->seat);
        return "clicked\n";
    }
    return "no window\n";
}

std::string write_screenshot(weston_compositor* compositor, const std::string& path) {
    if (wl_list_empty(&compositor->output_list) || compositor->renderer == nullptr ||
        compositor->renderer->read_pixels == nullptr) {
        return "no shot\n";
    }
    weston_output* output = nullptr;
    output = wl_container_of(compositor->output_list.next, output, link);
    const auto width = static_cast<uint32_t>(output->current_mode->width);
    const auto height = static_cast<uint32_t>(output->current_mode->height);
    // a8r8g8b8 in native order: one uint32_t a pixel, 0xAARRGGBB.
    std::vector<uint32_t> pixels(std::size_t{width} * height);
    if (compositor->renderer->read_pixels(output, PIXMAN_a8r8g8b8, pixels.data(), 0, 0, width,
                                          height) < 0) {
        return "no shot\n";
    }
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return "no shot\n";
    std::fprintf(file, "P6\n%u %u\n255\n", width, height);
    // Renderers that read bottom-up say so in the compositor's capabilities.
    const bool flipped = (compositor->capabilities & WESTON_CAP_CAPTURE_YFLIP) != 0;
    std::vector<unsigned char> row(std::size_t{width} * 3);
    for (uint32_t y = 0; y < height; ++y) {
        const uint32_t* source = pixels.data() + std::size_t{flipped ? height - 1 - y : y} * width;
        for (uint32_t x = 0; x < width; ++x) {
            row[3 * x] = static_cast<unsigned char>(source[x] >> 16);
            row[3 * x + 1] = static_cast<unsigned char>(source[x] >> 8);
            row[3 * x + 2] = static_cast<unsigned char>(source[x]);
        }
        std::fwrite(row.data(), 1, row.size(), file);
    }
    std::fclose(file);
    return "shot " + std::to_string(width) + "x" + std::to_string(height) + "\n";
}

std::string answer(Probe* probe, const std::string& request) {
    weston_compositor* compositor = probe->compositor;
    if (request == "list") return list_surfaces(probe);
    if (request.rfind("close ", 0) == 0) {
        return close_surfaces(compositor, static_cast<pid_t>(std::atoi(request.c_str() + 6)));
    }
    if (request.rfind("resize ", 0) == 0) return resize_surfaces(compositor, request.substr(7));
    if (request.rfind("click ", 0) == 0) return click(probe, request.substr(6));
    if (request.rfind("shot ", 0) == 0) return write_screenshot(compositor, request.substr(5));
    return "unknown request\n";
}

int on_connection(int listen_fd, uint32_t, void* data) {
    auto* probe = static_cast<Probe*>(data);
    const int fd = ::accept4(listen_fd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) return 0;
    // The test writes its line at once; a peer that does not must not stall the compositor.
    const timeval limit{.tv_sec = 2, .tv_usec = 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    std::string request;
    char c = 0;
    while (request.size() < 4096 && ::read(fd, &c, 1) == 1 && c != '\n') request += c;
    const std::string reply = answer(probe, request);
    std::size_t sent = 0;
    while (sent < reply.size()) {
        const ssize_t n = ::write(fd, reply.data() + sent, reply.size() - sent);
        if (n <= 0) break;
        sent += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return 0;
}

void on_compositor_destroy(wl_listener* listener, void*) {
    Probe* probe = wl_container_of(listener, probe, destroy_listener);
    wl_list_remove(&probe->destroy_listener.link);
    if (probe->logger != nullptr) wl_protocol_logger_destroy(probe->logger);
    // The clients' resources go after the compositor; their listeners must not outlive the probe.
    for (auto& [surface, limits] : probe->limits) {
        wl_list_remove(&limits->resource_destroyed.link);
        delete limits;
    }
    weston_seat_release(&probe->seat);
    if (probe->source != nullptr) wl_event_source_remove(probe->source);
    if (probe->listen_fd >= 0) ::close(probe->listen_fd);
    ::unlink(probe->socket_path.c_str());
    delete probe;
}

}  // namespace

extern "C" WL_EXPORT int wet_module_init(weston_compositor* compositor, int*, char**) {
    const char* path = std::getenv("QEL_E2E_WESTON_PROBE");
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path == nullptr || std::strlen(path) >= sizeof address.sun_path) {
        weston_log("qel e2e probe: QEL_E2E_WESTON_PROBE must name a socket path\n");
        return -1;
    }
    std::strcpy(address.sun_path, path);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) < 0 ||
        ::listen(fd, 8) < 0) {
        weston_log("qel e2e probe: cannot listen on %s: %s\n", path, std::strerror(errno));
        if (fd >= 0) ::close(fd);
        return -1;
    }
    auto* probe = new Probe{.compositor = compositor, .listen_fd = fd, .source = nullptr,
                            .socket_path = path, .destroy_listener = {}, .logger = nullptr,
                            .limits = {}, .seat = {}};
    weston_seat_init(&probe->seat, compositor, "default");
    weston_seat_init_pointer(&probe->seat);
    if (weston_seat_init_keyboard(&probe->seat, nullptr) < 0) {
        weston_log("qel e2e probe: the seat has no keyboard\n");
    }
    probe->logger = wl_display_add_protocol_logger(compositor->wl_display, &on_protocol_message, probe);
    probe->source = wl_event_loop_add_fd(wl_display_get_event_loop(compositor->wl_display), fd,
                                         WL_EVENT_READABLE, &on_connection, probe);
    probe->destroy_listener.notify = &on_compositor_destroy;
    wl_signal_add(&compositor->destroy_signal, &probe->destroy_listener);
    return 0;
}
