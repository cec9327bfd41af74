/*
 * Parses a compiled resource file into entries and finds one by numeric type, name and language.
 * parse_resource_file walks the records in order and checks each header's sizes against the buffer
 * before read_name decodes the type and name fields; it then reads the language and memory flags
 * from the fixed tail. The first record must be the empty marker, and it is dropped. Each entry's
 * data is a view into the input buffer, so that buffer must outlive the vector given to
 * find_resource.
 */
#include "shell/icons/resource_file.hpp"

#include <cstddef>
#include <string>

namespace shell::icons {
namespace {

// Rounds up to a multiple of 4, since records and the fixed tail start on DWORD boundaries: 13
// becomes 16, and 16 stays 16.
constexpr std::size_t align_to_dword(std::size_t offset) { return (offset + 3) & ~std::size_t{3}; }

IconLoadError malformed(std::size_t offset, const std::string& what) {
    return IconLoadError{.reason = "malformed resource file at byte " + std::to_string(offset) + ": " + what};
}

// A type or name field of a RESOURCEHEADER, and the offset just past it.
struct NameField {
    ResourceName name;
    std::size_t end = 0;
};

// Reads a type or name field that starts at `offset` and must end before `limit`.
std::optional<NameField> read_name(Bytes bytes, std::size_t offset, std::size_t limit) {
    // Cutting the view at `limit` makes every read past the header's end fail, so a name can never
    // run on into the resource data.
    const Bytes header = bytes.first(limit);
    const auto first = read_u16le(header, offset);
    if (!first) {
        return std::nullopt;
    }
    std::optional<NameField> field{std::in_place};
    if (*first == 0xFFFF) {
        const auto number = read_u16le(header, offset + 2);
        if (!number) {
            return std::nullopt;
        }
        field->name.emplace<std::uint16_t>(*number);
        field->end = offset + 4;
        return field;
    }
    // Otherwise the field is UTF-16 text read one unit at a time up to a zero unit, which is
    // consumed but not stored; a lone zero gives an empty text.
    std::u16string& text = field->name.emplace<std::u16string>();
    for (std::size_t at = offset;; at += 2) {
        const auto unit = read_u16le(header, at);
        if (!unit) {
            return std::nullopt;  // no terminating zero inside the header
        }
        if (*unit == 0) {
            field->end = at + 2;
            return field;
        }
        text.push_back(static_cast<char16_t>(*unit));
    }
}

bool is_number(const ResourceName& name, std::uint16_t number) {
    const auto* value = std::get_if<std::uint16_t>(&name);
    return value != nullptr && *value == number;
}

}  // namespace

Result<std::vector<ResourceEntry>, IconLoadError> parse_resource_file(Bytes file) {
    // The fixed part after the type and name fields: DataVersion, MemoryFlags, LanguageId,
    // Version, Characteristics.
    constexpr std::size_t fixed_tail_size = 16;
    // 32 bytes: DataSize and HeaderSize, then the shortest type and name fields (4 bytes each,
    // both numeric), then the fixed tail.
    constexpr std::size_t smallest_header = 8 + 4 + 4 + fixed_tail_size;

    std::vector<ResourceEntry> entries;
    std::size_t offset = 0;
    bool first = true;
    while (offset < file.size()) {
        const auto data_size = read_u32le(file, offset);
        const auto header_size = read_u32le(file, offset + 4);
        if (!data_size || !header_size) {
            return Failure{malformed(offset, "truncated record header")};
        }
        // The header must lie wholly inside the buffer, and the data must lie right after it,
        // before any field in them is read.
        if (*header_size < smallest_header || !has_bytes(file, offset, *header_size)) {
            return Failure{malformed(offset, "bad header size " + std::to_string(*header_size))};
        }
        const std::size_t header_end = offset + *header_size;
        if (!has_bytes(file, header_end, *data_size)) {
            return Failure{malformed(offset, "data of " + std::to_string(*data_size) + " bytes runs past the end")};
        }
        auto type = read_name(file, offset + 8, header_end);
        if (!type) {
            return Failure{malformed(offset, "bad resource type")};
        }
        auto name = read_name(file, type->end, header_end);
        if (!name) {
            return Failure{malformed(offset, "bad resource name")};
        }
        // The fixed tail starts on the next DWORD boundary after the name; with a numeric type and
        // name, name->end is offset + 16, which is already aligned.
        const std::size_t tail = align_to_dword(name->end);
        if (!has_bytes(file.first(header_end), tail, fixed_tail_size)) {
            return Failure{malformed(offset, "header too short for its names")};
        }
        // Both reads are dereferenced unchecked because the 16-byte tail was just found inside the
        // header; MemoryFlags sits 4 bytes in, after the DWORD DataVersion, and LanguageId sits 6
        // bytes in.
        ResourceEntry entry{
            .type = std::move(type->name),
            .name = std::move(name->name),
            .language = *read_u16le(file, tail + 6),
            .memory_flags = *read_u16le(file, tail + 4),
            .data = file.subspan(header_end, *data_size),
        };
        if (first) {
            // A 32-bit resource file begins with an empty record of type 0 and name 0.
            if (*data_size != 0 || !is_number(entry.type, 0) || !is_number(entry.name, 0)) {
                return Failure{malformed(offset, "not a 32-bit resource file")};
            }
            first = false;
        } else {
            entries.push_back(std::move(entry));
        }
        // The next record starts at the DWORD boundary after the data; if the last record's data
        // ends at byte 30 of a 30-byte file, the offset becomes 32 and the loop still ends.
        offset = align_to_dword(header_end + *data_size);
    }
    if (first) {
        return Failure{malformed(0, "empty file")};
    }
    return entries;
}

std::optional<Bytes> find_resource(const std::vector<ResourceEntry>& entries, std::uint16_t type,
                                   std::uint16_t name, std::uint16_t language) {
    const ResourceEntry* any_language = nullptr;
    // An exact language match returns at once; otherwise the scan goes on in case one comes later,
    // and it remembers only the first entry with that type and name.
    for (const ResourceEntry& entry : entries) {
        if (!is_number(entry.type, type) || !is_number(entry.name, name)) {
            continue;
        }
        if (entry.language == language) {
            return entry.data;
        }
        if (any_language == nullptr) {
            any_language = &entry;
        }
    }
    if (any_language == nullptr) {
        return std::nullopt;
    }
    return any_language->data;
}

}  // namespace shell::icons
