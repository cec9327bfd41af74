#pragma once

// The basic URL parser (https://url.spec.whatwg.org/#concept-basic-url-parser), without state
// override: the shell parses whole addresses and never edits one component of a URL in place.
// The state functions are split by the part of the URL they build: parser.cpp (cleaning, the
// driver, scheme and relative states), parser_authority.cpp (userinfo, host, port) and
// parser_path.cpp (file, path, query, fragment).

#include <cstddef>
#include <string>
#include <string_view>

#include "shell/support/result.hpp"
#include "shell/url/parse_error.hpp"
#include "shell/url/url.hpp"

namespace shell::url {

class Parser {
public:
    // `input` may be any bytes; see parse() in url.hpp.
    [[nodiscard]] static Result<Url, ParseError> run(std::string_view input, const Url* base);

private:
    enum class State {
        SchemeStart,
        Scheme,
        NoScheme,
        SpecialRelativeOrAuthority,
        PathOrAuthority,
        Relative,
        RelativeSlash,
        SpecialAuthoritySlashes,
        SpecialAuthorityIgnoreSlashes,
        Authority,
        Host,
        Port,
        File,
        FileSlash,
        FileHost,
        PathStart,
        Path,
        OpaquePath,
        Query,
        Fragment,
    };

    // The end of the input, the Standard's EOF code point.
    static constexpr int eof = -1;

    Parser(std::string input, const Url* base) : input_(std::move(input)), base_(base) {}

    [[nodiscard]] bool step(int c);
    [[nodiscard]] bool fail(ParseFailure failure) {
        failure_ = failure;
        return false;
    }

    // parser.cpp
    void scheme_start(int c);
    void scheme(int c);
    [[nodiscard]] bool no_scheme(int c);
    void special_relative_or_authority(int c);
    void path_or_authority(int c);
    void relative(int c);
    void relative_slash(int c);
    void special_authority_slashes(int c);
    void special_authority_ignore_slashes(int c);
    // parser_authority.cpp
    [[nodiscard]] bool authority(int c);
    [[nodiscard]] bool host(int c);
    [[nodiscard]] bool port(int c);
    // parser_path.cpp
    void file(int c);
    void file_slash(int c);
    [[nodiscard]] bool file_host(int c);
    void path_start(int c);
    void path(int c);
    void opaque_path(int c);
    void query(int c);
    void fragment(int c);

    // Helpers shared by the states.
    void set_scheme(std::string scheme);
    void copy_authority_from_base();
    void shorten_path();
    [[nodiscard]] std::string_view remaining() const;  // the input after the pointer
    [[nodiscard]] bool rest_starts_with_windows_drive_letter() const;  // from the pointer on
    [[nodiscard]] bool ends_part(int c) const;  // EOF, "/", "?", "#", or "\" in special URLs

    std::string input_;
    const Url* base_;
    Url url_;
    State state_ = State::SchemeStart;
    std::string buffer_;
    bool special_ = false;
    bool at_sign_seen_ = false;
    bool inside_brackets_ = false;
    bool password_token_seen_ = false;
    std::ptrdiff_t pointer_ = 0;
    ParseFailure failure_ = ParseFailure::MissingSchemeNonRelativeUrl;
};

namespace detail {

// https://url.spec.whatwg.org/#windows-drive-letter
[[nodiscard]] bool is_windows_drive_letter(std::string_view s) noexcept;
[[nodiscard]] bool is_normalized_windows_drive_letter(std::string_view s) noexcept;

}  // namespace detail

}  // namespace shell::url
