#include "shell/icons/embedded_resources.hpp"

#include <cstdint>

// The build puts the .res file in an ELF section named "qel_resources". For a section whose name
// is a C identifier the linker defines __start_<name> and __stop_<name> around its contents. They
// are declared weak, so that a program linked without the section (a test, a build without
// resources) still links: both addresses are then null, and the program has no resources.
extern "C" {
extern const std::uint8_t qel_resources_begin[] __asm__("__start_qel_resources") __attribute__((weak));
extern const std::uint8_t qel_resources_end[] __asm__("__stop_qel_resources") __attribute__((weak));
}

namespace shell::icons {

std::optional<Bytes> embedded_resource_file() {
    const std::uint8_t* begin = qel_resources_begin;
    const std::uint8_t* end = qel_resources_end;
    if (begin == nullptr || end == nullptr || end <= begin) {
        return std::nullopt;
    }
    return Bytes{begin, end};
}

}  // namespace shell::icons
