#pragma once

// Which document the top frame of one webview holds, as the host knows it from the engine's own
// events, never from anything a page says. The backend feeds it WebKit's signals; everything a
// call's origin rests on is decided here, once per committed document rather than once per call.
//
// A call is judged by the document that posted it: the bridge, injected at the start of each
// document before any script of the page, carries that document's origin next to the run's key.
// A call whose document is not the one held now (a page being navigated away from, whose calls
// arrive after the next page committed in another web process) is dropped, so the next page's
// origin is never lent to it.

#include "shell/access/access_gate.hpp"
#include "shell/url/url.hpp"

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace shell::channel {

// What decides a document's origin: the application's base address and the names of the custom
// protocols registered with the shell. Borrowed; outlives every tracker made with it.
struct OriginRules {
    const url::Url& base_address;
    std::span<const std::string> custom_protocols;
};

// One committed document of the top frame.
struct TrackedDocument {
    std::string address;      // its address now (moves with pushState and fragments)
    std::string origin_text;  // its origin as the document itself serialises it (location.origin)
    access::CallOrigin origin;
};

class DocumentTracker {
public:
    explicit DocumentTracker(OriginRules rules) : rules_(rules) {}

    // WebKit committed a new document at `address` (a first load, a redirect's end, a
    // back/forward step, a page restored from the back/forward cache).
    void load_committed(std::string_view address);

    // The webview's address property changed. While a navigation is pending WebKit already names
    // the address being loaded, and the document that can post is still the old one; only a
    // change that keeps the document's origin (pushState, a fragment) moves the held address.
    void address_changed(std::string_view address);

    // The pending navigation failed before it committed: the held document stays.
    void provisional_load_failed();

    // The web process that held the document is gone (it crashed or was ended): no document is
    // held until the next commit.
    void web_process_gone();

    // The document held now; null before the first commit and after the web process went away.
    [[nodiscard]] const TrackedDocument* current() const { return document_ ? &*document_ : nullptr; }

private:
    OriginRules rules_;
    std::optional<TrackedDocument> document_;
};

// The origin text a document at `page` has as it serialises itself: the URL Standard's
// serialisation for an origin that is a tuple, scheme://host[:port] for an address of a custom
// protocol with a host (WebKit gives those documents a tuple origin too), "null" otherwise.
[[nodiscard]] std::string document_origin_text(const url::Url& page);

}  // namespace shell::channel
