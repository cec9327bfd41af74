/*
 * Runs the URL Standard's basic URL parser as a state machine. run first repairs the UTF-8 of the
 * input, then trims and strips it. It then feeds step one byte at a time, followed by one eof.
 * step dispatches on state_. Each handler writes into url_ and may move pointer_: back by one so
 * the same byte is read again in the next state, forward to skip a byte, or to -1 to restart. A
 * handler that returns false ends parsing with failure_. Otherwise run returns url_. A base URL,
 * when given, supplies the scheme, authority, path and query for relative input.
 */
#include "shell/url/parser.hpp"

#include <utility>

#include "shell/url/scheme.hpp"
#include "shell/url/utf8.hpp"

namespace shell::url {

namespace {

bool is_alpha(int c) noexcept { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

namespace detail {

bool is_windows_drive_letter(std::string_view s) noexcept {
    // Two characters, an ASCII letter followed by ':' or '|', so both "C:" and "c|" qualify.
    return s.size() == 2 && is_alpha(static_cast<unsigned char>(s[0])) && (s[1] == ':' || s[1] == '|');
}

bool is_normalized_windows_drive_letter(std::string_view s) noexcept {
    return is_windows_drive_letter(s) && s[1] == ':';
}

}  // namespace detail

namespace {

bool is_alphanumeric(int c) noexcept { return is_alpha(c) || (c >= '0' && c <= '9'); }
char ascii_lower(int c) noexcept {
    return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
}

// Bytes of multibyte UTF-8 sequences are above 0x7F, so only ASCII controls and the space are
// trimmed.
bool is_c0_control_or_space(char c) noexcept { return static_cast<unsigned char>(c) <= 0x20; }

// Input cleaning: strip leading and trailing C0 controls and spaces, then drop every tab and
// newline.
std::string clean_input(std::string_view input) {
    std::size_t begin = 0;
    std::size_t end = input.size();
    while (begin < end && is_c0_control_or_space(input[begin])) ++begin;
    while (end > begin && is_c0_control_or_space(input[end - 1])) --end;
    std::string out;
    out.reserve(end - begin);
    for (std::size_t i = begin; i < end; ++i) {
        const char c = input[i];
        if (c != '\t' && c != '\n' && c != '\r') out.push_back(c);
    }
    return out;
}

}  // namespace

Result<Url, ParseError> Parser::run(std::string_view input, const Url* base) {
    Parser parser(clean_input(detail::to_well_formed_utf8(input)), base);
    const auto size = static_cast<std::ptrdiff_t>(parser.input_.size());
    for (;;) {
        const int c = parser.pointer_ < size
                          ? static_cast<unsigned char>(parser.input_[static_cast<std::size_t>(parser.pointer_)])
                          : eof;
        if (!parser.step(c)) return Failure{ParseError{.failure = parser.failure_}};
        // Stops only after eof has been handled at pointer_ == size. A handler that steps back at
        // eof makes the loop read the last byte again.
        if (parser.pointer_ >= size) break;
        ++parser.pointer_;
    }
    return std::move(parser.url_);
}

// Handlers that return void cannot fail and count as success. Only no_scheme, authority, host,
// port and file_host can end the parse.
bool Parser::step(int c) {
    switch (state_) {
        case State::SchemeStart: scheme_start(c); return true;
        case State::Scheme: scheme(c); return true;
        case State::NoScheme: return no_scheme(c);
        case State::SpecialRelativeOrAuthority: special_relative_or_authority(c); return true;
        case State::PathOrAuthority: path_or_authority(c); return true;
        case State::Relative: relative(c); return true;
        case State::RelativeSlash: relative_slash(c); return true;
        case State::SpecialAuthoritySlashes: special_authority_slashes(c); return true;
        case State::SpecialAuthorityIgnoreSlashes: special_authority_ignore_slashes(c); return true;
        case State::Authority: return authority(c);
        case State::Host: return host(c);
        case State::Port: return port(c);
        case State::File: file(c); return true;
        case State::FileSlash: file_slash(c); return true;
        case State::FileHost: return file_host(c);
        case State::PathStart: path_start(c); return true;
        case State::Path: path(c); return true;
        case State::OpaquePath: opaque_path(c); return true;
        case State::Query: query(c); return true;
        case State::Fragment: fragment(c); return true;
    }
    return true;
}

std::string_view Parser::remaining() const {
    // pointer_ is -1 right after a restart, and in that case the whole input counts as remaining.
    const auto next = static_cast<std::size_t>(pointer_ + 1);
    return next < input_.size() ? std::string_view(input_).substr(next) : std::string_view();
}

bool Parser::rest_starts_with_windows_drive_letter() const {
    // https://url.spec.whatwg.org/#start-with-a-windows-drive-letter
    const std::string_view rest =
        pointer_ < static_cast<std::ptrdiff_t>(input_.size())
            ? std::string_view(input_).substr(static_cast<std::size_t>(pointer_))
            : std::string_view();
    // "c:/x", "C|" and "c:#" match. "c:x" does not, because the third character must end a
    // segment.
    if (rest.size() < 2 || !detail::is_windows_drive_letter(rest.substr(0, 2))) return false;
    if (rest.size() == 2) return true;
    const char third = rest[2];
    return third == '/' || third == '\\' || third == '?' || third == '#';
}

bool Parser::ends_part(int c) const {
    // A backslash separates parts only in special schemes.
    return c == eof || c == '/' || c == '?' || c == '#' || (special_ && c == '\\');
}

void Parser::set_scheme(std::string scheme) {
    url_.scheme_ = std::move(scheme);
    // special_ follows every change of scheme, because ends_part and the later states read it.
    special_ = detail::is_special_scheme(url_.scheme_);
}

void Parser::copy_authority_from_base() {
    url_.username_ = base_->username_;
    url_.password_ = base_->password_;
    url_.host_ = base_->host_;
    url_.port_ = base_->port_;
}

void Parser::shorten_path() {
    // https://url.spec.whatwg.org/#shorten-a-urls-path; the path is kept as "/seg/seg".
    std::string& path = url_.path_;
    // A file URL whose whole path is a drive letter, "/C:", keeps that segment.
    if (url_.scheme_ == "file" && path.size() == 3 &&
        detail::is_normalized_windows_drive_letter(std::string_view(path).substr(1))) {
        return;
    }
    if (path.empty()) return;
    // Paths are stored as "/seg/seg", so cutting at the last '/' drops one segment: "/a/b" becomes
    // "/a", and "/a" becomes "".
    path.resize(path.rfind('/'));
}

void Parser::scheme_start(int c) {
    if (is_alpha(c)) {
        buffer_.push_back(ascii_lower(c));
        state_ = State::Scheme;
    } else {
        state_ = State::NoScheme;
        // Moving back lets NoScheme see this same first byte.
        --pointer_;
    }
}

void Parser::scheme(int c) {
    if (is_alphanumeric(c) || c == '+' || c == '-' || c == '.') {
        buffer_.push_back(ascii_lower(c));
        return;
    }
    if (c != ':') {
        // Not a scheme after all: start over, reading the input as relative.
        buffer_.clear();
        state_ = State::NoScheme;
        // After run's increment, pointer_ is 0. Input such as "a%b" is then read again from its
        // first byte as relative to the base.
        pointer_ = -1;
        return;
    }
    set_scheme(std::exchange(buffer_, {}));
    if (url_.scheme_ == "file") {
        state_ = State::File;
    } else if (special_ && base_ && base_->scheme_ == url_.scheme_) {
        state_ = State::SpecialRelativeOrAuthority;
    } else if (special_) {
        state_ = State::SpecialAuthoritySlashes;
    } else if (!remaining().empty() && remaining().front() == '/') {
        state_ = State::PathOrAuthority;
        ++pointer_;
    } else {
        url_.opaque_path_ = std::string();
        state_ = State::OpaquePath;
    }
}

bool Parser::no_scheme(int c) {
    // Without a base nothing can be resolved. A base with an opaque path accepts only
    // fragment-only input such as "#f".
    if (!base_ || (base_->has_opaque_path() && c != '#')) {
        return fail(ParseFailure::MissingSchemeNonRelativeUrl);
    }
    if (base_->has_opaque_path()) {
        set_scheme(base_->scheme_);
        url_.opaque_path_ = base_->opaque_path_;
        url_.query_ = base_->query_;
        url_.fragment_ = std::string();
        // c is the '#', consumed here, so Fragment starts at the byte after it.
        state_ = State::Fragment;
    } else if (base_->scheme_ != "file") {
        state_ = State::Relative;
        --pointer_;
    } else {
        state_ = State::File;
        --pointer_;
    }
    return true;
}

void Parser::special_relative_or_authority(int c) {
    // For "//" both slashes are consumed, and the authority begins after them.
    if (c == '/' && remaining().substr(0, 1) == "/") {
        state_ = State::SpecialAuthorityIgnoreSlashes;
        ++pointer_;
    } else {
        state_ = State::Relative;
        --pointer_;
    }
}

void Parser::path_or_authority(int c) {
    if (c == '/') {
        state_ = State::Authority;
    } else {
        state_ = State::Path;
        --pointer_;
    }
}

void Parser::relative(int c) {
    set_scheme(base_->scheme_);
    if (c == '/' || (special_ && c == '\\')) {
        state_ = State::RelativeSlash;
        return;
    }
    copy_authority_from_base();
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
        shorten_path();
        state_ = State::Path;
        --pointer_;
    }
}

void Parser::relative_slash(int c) {
    if (special_ && (c == '/' || c == '\\')) {
        state_ = State::SpecialAuthorityIgnoreSlashes;
    } else if (c == '/') {
        state_ = State::Authority;
    } else {
        copy_authority_from_base();
        state_ = State::Path;
        --pointer_;
    }
}

void Parser::special_authority_slashes(int c) {
    state_ = State::SpecialAuthorityIgnoreSlashes;
    if (c == '/' && remaining().substr(0, 1) == "/") {
        ++pointer_;
    } else {
        --pointer_;
    }
}

void Parser::special_authority_ignore_slashes(int c) {
    if (c != '/' && c != '\\') {
        state_ = State::Authority;
        --pointer_;
    }
}

}  // namespace shell::url
