// Writes src/shell/url/uts46_updates_table.inc: the code points whose UTS #46 mapping in a newer
// IDNA mapping table differs from what the system's ICU applies, with the text that makes ICU
// give the newer table's result. Run by hand when ICU or the table changes:
//
//   g++ -std=c++20 scripts/generate_uts46_updates.cpp -o /tmp/gen $(pkg-config --cflags --libs icu-uc)
//   /tmp/gen TABLE.json UNICODE_VERSION > src/shell/url/uts46_updates_table.inc
//
// TABLE.json is the IDNA mapping table in the form of the tr46 package's lib/mappingTable.json:
// a JSON array of [code point or [first, last], status, mapping?], status 1 mapped, 2 valid,
// 3 disallowed, 6 deviation, 7 ignored. ICU is asked about each code point in the label "a" + code
// point (so that combining marks do not lead). A code point is listed when
// - the table maps it or ignores it and ICU does otherwise: it is replaced by its mapping (or
//   removed), provided ICU takes that mapping as valid;
// - the table takes it as valid, ICU refuses it, and its NFC form differs and ICU takes that as
//   valid (NFC follows the mapping in UTS #46, so the two give the same label);
// - the table refuses it and ICU does not: it is replaced by U+FFFD, which ICU refuses.
// What cannot be expressed so (code points the table takes as valid that ICU's Unicode does not
// know) is counted on standard error.

#include <unicode/uchar.h>
#include <unicode/uidna.h>
#include <unicode/unorm2.h>
#include <unicode/ustring.h>

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace {

std::string to_utf8(std::u32string_view s) {
    std::string out;
    for (char32_t c : s) {
        char buffer[4];
        int length = 0;
        UBool error = false;
        U8_APPEND(reinterpret_cast<std::uint8_t*>(buffer), length, 4, static_cast<UChar32>(c), error);
        (void)error;
        out.append(buffer, static_cast<std::size_t>(length));
    }
    return out;
}

std::u32string to_utf32(std::string_view s) {
    std::u32string out;
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(s.size());) {
        UChar32 c;
        U8_NEXT(reinterpret_cast<const std::uint8_t*>(s.data()), i, static_cast<std::int32_t>(s.size()), c);
        out.push_back(static_cast<char32_t>(c));
    }
    return out;
}

struct Icu {
    UIDNA* idna;
    const UNormalizer2* nfc;

    // The label as ICU's UTS #46 gives it back in Unicode; `disallowed` when ICU refuses a code point.
    std::u32string label(std::u32string_view s, bool& disallowed) const {
        const std::string in = to_utf8(s);
        std::string out(in.size() * 4 + 64, '\0');
        UIDNAInfo info = UIDNA_INFO_INITIALIZER;
        UErrorCode status = U_ZERO_ERROR;
        const std::int32_t n = uidna_labelToUnicodeUTF8(idna, in.data(), static_cast<std::int32_t>(in.size()),
                                                        out.data(), static_cast<std::int32_t>(out.size()), &info, &status);
        disallowed = U_FAILURE(status) || (info.errors & UIDNA_ERROR_DISALLOWED) != 0;
        return to_utf32(std::string_view(out).substr(0, static_cast<std::size_t>(n)));
    }

    std::u32string normalize(std::u32string_view s) const {
        std::u16string in;
        for (char32_t c : s) {
            UChar units[2];
            std::int32_t length = 0;
            UBool error = false;
            U16_APPEND(units, length, 2, static_cast<UChar32>(c), error);
            (void)error;
            in.append(reinterpret_cast<const char16_t*>(units), static_cast<std::size_t>(length));
        }
        std::u16string out(in.size() * 4 + 8, u'\0');
        UErrorCode status = U_ZERO_ERROR;
        const std::int32_t n = unorm2_normalize(nfc, reinterpret_cast<const UChar*>(in.data()),
                                                static_cast<std::int32_t>(in.size()),
                                                reinterpret_cast<UChar*>(out.data()),
                                                static_cast<std::int32_t>(out.size()), &status);
        std::u32string result;
        for (std::int32_t i = 0; i < n;) {
            UChar32 c;
            U16_NEXT(reinterpret_cast<const UChar*>(out.data()), i, n, c);
            result.push_back(static_cast<char32_t>(c));
        }
        return result;
    }

    // True when ICU gives "a" + `text` back as the NFC form of "a" + `text`, refusing nothing.
    bool takes_as_valid(std::u32string_view text) const {
        const std::u32string probe = U"a" + std::u32string(text);
        bool disallowed = false;
        return label(probe, disallowed) == normalize(probe) && !disallowed;
    }
};

std::string c_literal(std::u32string_view s) {
    std::string out = "\"";
    for (unsigned char byte : to_utf8(s)) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "\\x%02X", byte);
        out += hex;
    }
    return out + "\"";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s TABLE.json UNICODE_VERSION\n", argv[0]);
        return 2;
    }
    std::ifstream in(argv[1]);
    const nlohmann::json table = nlohmann::json::parse(in);
    struct Entry {
        int status = 3;
        std::u32string mapping;
    };
    std::vector<Entry> entries(0x110000);
    for (const auto& row : table) {
        const std::uint32_t first = row[0].is_array() ? row[0][0].get<std::uint32_t>() : row[0].get<std::uint32_t>();
        const std::uint32_t last = row[0].is_array() ? row[0][1].get<std::uint32_t>() : first;
        Entry entry{.status = row[1].get<int>(), .mapping = {}};
        if (row.size() > 2) entry.mapping = to_utf32(row[2].get<std::string>());
        for (std::uint32_t c = first; c <= last; ++c) entries[c] = entry;
    }

    UErrorCode status = U_ZERO_ERROR;
    const Icu icu{.idna = uidna_openUTS46(UIDNA_NONTRANSITIONAL_TO_ASCII | UIDNA_NONTRANSITIONAL_TO_UNICODE |
                                              UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ,
                                          &status),
                  .nfc = unorm2_getNFCInstance(&status)};
    if (U_FAILURE(status)) return 1;

    std::printf("// Generated by scripts/generate_uts46_updates.cpp from the IDNA mapping table of Unicode %s\n"
                "// and ICU %s: do not edit. {code point, UTF-8 text that replaces it}.\n",
                argv[2], U_ICU_VERSION);
    int listed = 0, unknown_to_icu = 0, other = 0;
    for (char32_t c = 0x80; c < 0x110000; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF) continue;
        if (c == 0x3002 || c == 0xFF0E || c == 0xFF61) continue;  // label separators: ICU's own step
        const Entry& entry = entries[c];
        const std::u32string one(1, c);
        bool icu_disallows = false;
        const std::u32string icu_result = icu.label(U"a" + one, icu_disallows);
        std::u32string replacement;
        bool list = false;
        if (entry.status == 1 || entry.status == 7) {
            const std::u32string expected = icu.normalize(U"a" + entry.mapping);
            if (icu_disallows || icu_result != expected) {
                replacement = entry.mapping;
                list = icu.takes_as_valid(replacement);
                if (!list) ++unknown_to_icu;
            }
        } else if (entry.status == 2 || entry.status == 6) {
            if (icu_disallows || icu_result != icu.normalize(U"a" + one)) {
                replacement = icu.normalize(one);
                list = replacement != one && icu.takes_as_valid(replacement);
                if (!list) {
                    if (u_charType(static_cast<UChar32>(c)) == U_UNASSIGNED) ++unknown_to_icu;
                    else {
                        ++other;
                        std::fprintf(stderr, "not expressible: U+%04X\n", static_cast<unsigned>(c));
                    }
                }
            }
        } else if (!icu_disallows) {
            replacement = U"\uFFFD";
            list = true;
        }
        if (!list) continue;
        std::printf("{0x%04X, %s},\n", static_cast<unsigned>(c), c_literal(replacement).c_str());
        ++listed;
    }
    std::fprintf(stderr, "%d listed; %d valid or mapped to code points ICU %s does not know; %d other\n", listed,
                 unknown_to_icu, U_ICU_VERSION, other);
    uidna_close(icu.idna);
    return 0;
}
