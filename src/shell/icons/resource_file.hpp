#pragma once

// A reader for compiled Windows resource files (.res), the output of a resource compiler such as
// windres or rc.exe. It stands in for the Windows resource API: the program's resources are
// compiled into a .res file and embedded in the executable (see embedded_resources.hpp).
//
// Format: https://learn.microsoft.com/en-us/windows/win32/menurc/resourceheader
// A 32-bit .res file is a sequence of DWORD-aligned records, each a RESOURCEHEADER followed by the
// resource's data; the first record is an empty one that marks the file as a 32-bit resource file.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "shell/icons/icon_load_error.hpp"
#include "shell/icons/little_endian.hpp"
#include "shell/support/result.hpp"

namespace shell::icons {

// A resource type or name: a number (written 0xFFFF + the number in the file) or a UTF-16 text.
using ResourceName = std::variant<std::uint16_t, std::u16string>;

// Standard resource types.
inline constexpr std::uint16_t resource_type_icon = 3;        // RT_ICON
inline constexpr std::uint16_t resource_type_group_icon = 14;  // RT_GROUP_ICON
inline constexpr std::uint16_t resource_type_version = 16;     // RT_VERSION
inline constexpr std::uint16_t resource_type_manifest = 24;    // RT_MANIFEST

// English (United States), the language of the program's resources.
inline constexpr std::uint16_t language_en_us = 1033;

struct ResourceEntry {
    ResourceName type;
    ResourceName name;
    std::uint16_t language = 0;
    std::uint16_t memory_flags = 0;
    // A view into the buffer given to parse_resource_file: valid while that buffer lives.
    Bytes data;
};

// Every record of the file after the leading empty one, in file order. Fails when the file does
// not start with that empty record or when any record runs past the end of the buffer.
[[nodiscard]] Result<std::vector<ResourceEntry>, IconLoadError> parse_resource_file(Bytes file);

// The data of the resource with this numeric type and name: the one in `language` if there is
// one, else the first in the file in any language (as Windows falls back to another language when
// the one asked for is missing). Nothing when no resource has that type and name.
[[nodiscard]] std::optional<Bytes> find_resource(const std::vector<ResourceEntry>& entries,
                                                 std::uint16_t type, std::uint16_t name,
                                                 std::uint16_t language);

}  // namespace shell::icons
