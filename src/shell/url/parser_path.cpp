// The file, path, query and fragment states of the basic URL parser.

#include "shell/url/parser.hpp"
#include "shell/url/host.hpp"
#include "shell/url/percent_encoding.hpp"

namespace shell::url {

namespace {

// Only `a` is lower-cased, so `b` must already be in lower case.
bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (x != b[i]) return false;
    }
    return true;
}

// https://url.spec.whatwg.org/#single-dot-path-segment
bool is_single_dot(std::string_view s) { return s == "." || equals_ignoring_ascii_case(s, "%2e"); }

// https://url.spec.whatwg.org/#double-dot-path-segment
bool is_double_dot(std::string_view s) {
    // buffer_ is already percent-encoded when this runs, so the encoded spellings must be matched
    // as well.
    return s == ".." || equals_ignoring_ascii_case(s, ".%2e") || equals_ignoring_ascii_case(s, "%2e.") ||
           equals_ignoring_ascii_case(s, "%2e%2e");
}

// The first segment of a path kept as "/seg/seg".
std::string_view first_segment(std::string_view path) {
    // An empty path has no segment. For "/C:/x" the result is "C:" and for "/" it is "".
    if (path.empty()) return {};
    const std::size_t end = path.find('/', 1);
    // The search starts at 1, so the length end - 1 leaves out the leading "/".
    return path.substr(1, end == std::string_view::npos ? std::string_view::npos : end - 1);
}

}  // namespace

void Parser::file(int c) {
    set_scheme("file");
    url_.host_ = std::string();
    if (c == '/' || c == '\\') {
        state_ = State::FileSlash;
        return;
    }
    if (base_ && base_->scheme_ == "file") {
        url_.host_ = base_->host_;
        url_.path_ = base_->path_;
        url_.query_ = base_->query_;
        if (c == '?') {
            url_.query_ = std::string();
            state_ = State::Query;
        } else if (c == '#') {
            url_.fragment_ = std::string();
            state_ = State::Fragment;
        } else if (c != eof) {
            url_.query_.reset();
            if (!rest_starts_with_windows_drive_letter()) {
                shorten_path();
            } else {
                url_.path_.clear();
            }
            state_ = State::Path;
            --pointer_;
        }
        return;
    }
    // With no file base the whole rest of the input is the path.
    state_ = State::Path;
    --pointer_;
}

void Parser::file_slash(int c) {
    if (c == '/' || c == '\\') {
        state_ = State::FileHost;
        return;
    }
    if (base_ && base_->scheme_ == "file") {
        url_.host_ = base_->host_;
        const std::string_view base_drive = first_segment(base_->path_);
        if (!rest_starts_with_windows_drive_letter() &&
            detail::is_normalized_windows_drive_letter(base_drive)) {
            url_.path_ += '/';
            url_.path_ += base_drive;
        }
    }
    state_ = State::Path;
    --pointer_;
}

bool Parser::file_host(int c) {
    if (c != eof && c != '/' && c != '\\' && c != '?' && c != '#') {
        buffer_.push_back(static_cast<char>(c));
        return true;
    }
    --pointer_;
    // buffer_ is not cleared here, so path() later writes "C|" as the segment "/C:".
    if (detail::is_windows_drive_letter(buffer_)) {
        // "file://C:/" has no host: the drive letter stays in the buffer as the first segment.
        state_ = State::Path;
        return true;
    }
    if (buffer_.empty()) {
        url_.host_ = std::string();
        state_ = State::PathStart;
        return true;
    }
    auto parsed = detail::parse_host(buffer_, detail::OpaqueHost::No);
    if (!parsed) return fail(parsed.error());
    url_.host_ = parsed.value() == "localhost" ? std::string() : std::move(parsed.value());
    buffer_.clear();
    state_ = State::PathStart;
    return true;
}

// Special URLs go straight to Path and consume one leading "/" or "\". Non-special URLs consume
// only "/", and at EOF they leave the path empty.
void Parser::path_start(int c) {
    if (special_) {
        state_ = State::Path;
        if (c != '/' && c != '\\') --pointer_;
    } else if (c == '?') {
        url_.query_ = std::string();
        state_ = State::Query;
    } else if (c == '#') {
        url_.fragment_ = std::string();
        state_ = State::Fragment;
    } else if (c != eof) {
        state_ = State::Path;
        if (c != '/') --pointer_;
    }
}

// path() percent-encodes each byte into buffer_ and, at a segment end, appends the segment to
// path_ or resolves it as a dot segment.
void Parser::path(int c) {
    const bool slash = c == '/' || (special_ && c == '\\');
    if (!slash && c != eof && c != '?' && c != '#') {
        detail::append_percent_encoded(buffer_, static_cast<char>(c), detail::EncodeSet::Path);
        return;
    }
    // ".." removes the last segment. At the end of the path it also adds an empty segment, so
    // "/a/b/.." gives "/a/".
    if (is_double_dot(buffer_)) {
        shorten_path();
        if (!slash) url_.path_ += '/';
    } else if (is_single_dot(buffer_)) {
        // "/a/." gives "/a/".
        if (!slash) url_.path_ += '/';
    } else {
        // The first segment of a file path, "C|", becomes "C:".
        if (url_.scheme_ == "file" && url_.path_.empty() && detail::is_windows_drive_letter(buffer_)) {
            buffer_[1] = ':';
        }
        url_.path_ += '/';
        url_.path_ += buffer_;
    }
    buffer_.clear();
    if (c == '?') {
        url_.query_ = std::string();
        state_ = State::Query;
    } else if (c == '#') {
        url_.fragment_ = std::string();
        state_ = State::Fragment;
    }
}

// opaque_path_ is dereferenced, so it must hold a value before this state runs.
void Parser::opaque_path(int c) {
    if (c == '?') {
        url_.query_ = std::string();
        state_ = State::Query;
    } else if (c == '#') {
        url_.fragment_ = std::string();
        state_ = State::Fragment;
    } else if (c == ' ' && (remaining().starts_with('?') || remaining().starts_with('#'))) {
        // A space right before the query or fragment is encoded, so that the path does not
        // lose it when the query or fragment is later removed.
        *url_.opaque_path_ += "%20";
    } else if (c != eof) {
        detail::append_percent_encoded(*url_.opaque_path_, static_cast<char>(c),
                                       detail::EncodeSet::C0Control);
    }
}

void Parser::query(int c) {
    if (c == '#') {
        url_.fragment_ = std::string();
        state_ = State::Fragment;
    } else if (c != eof) {
        detail::append_percent_encoded(*url_.query_, static_cast<char>(c),
                                       special_ ? detail::EncodeSet::SpecialQuery : detail::EncodeSet::Query);
    }
}

void Parser::fragment(int c) {
    // Every byte after the first "#" belongs to the fragment, and "#" is outside the Fragment set,
    // so "#a#b" gives "a#b".
    if (c != eof) {
        detail::append_percent_encoded(*url_.fragment_, static_cast<char>(c), detail::EncodeSet::Fragment);
    }
}

}  // namespace shell::url
