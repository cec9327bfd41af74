#include "shell/channel/document_tracker.hpp"

#include "shell/channel/origin_classification.hpp"

namespace shell::channel {

std::string document_origin_text(const url::Url& page) {
    const auto tuple = page.origin_tuple();
    if (!tuple.opaque) return tuple.serialize();
    const auto& host = page.serialized_host();
    if (page.is_special() || !host || host->empty()) return "null";
    std::string text = page.scheme() + "://" + *host;
    // Appended piece by piece: GCC 12 at -O3 takes `":" + std::string&&` for an overlapping copy.
    if (const auto port = page.port_number()) text.append(":").append(std::to_string(*port));
    return text;
}

void DocumentTracker::load_committed(std::string_view address) {
    auto page = url::parse(address);
    if (!page) {
        // An address the host cannot read gives no origin: calls from it are dropped.
        document_.reset();
        return;
    }
    document_ = TrackedDocument{.address = std::string(address),
                                .origin_text = document_origin_text(*page),
                                .origin = classify_origin(*page, rules_.base_address,
                                                          rules_.custom_protocols)};
}

void DocumentTracker::address_changed(std::string_view address) {
    if (!document_ || document_->address == address) return;
    const auto page = url::parse(address);
    if (!page) return;
    // An opaque origin is the same as nothing, so a document with one never moves.
    const std::string origin_text = document_origin_text(*page);
    if (origin_text == "null" || origin_text != document_->origin_text) return;
    document_->address = std::string(address);
    document_->origin = classify_origin(*page, rules_.base_address, rules_.custom_protocols);
}

void DocumentTracker::provisional_load_failed() {
    // Nothing committed: the document that posts is still the one held. WebKit puts the address
    // property back to it, which address_changed takes as the same document.
}

void DocumentTracker::web_process_gone() { document_.reset(); }

}  // namespace shell::channel
