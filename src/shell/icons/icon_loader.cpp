/*
 * Loads one icon from a compiled resource file in a fixed order. It parses the resource file,
 * finds the icon group by id under language_en_us, and parses the group. It then picks the best
 * entry for the size, finds that entry's RT_ICON resource, decodes it and scales it when needed.
 * The first step that fails ends the load, and its reason is returned, with the group or icon
 * number added where the step's own error lacks it.
 */
#include "shell/icons/icon_loader.hpp"

#include <string>

#include "shell/icons/icon_group.hpp"
#include "shell/icons/icon_image.hpp"
#include "shell/icons/pixbuf_image.hpp"
#include "shell/icons/resource_file.hpp"

namespace shell::icons {

Result<Image, IconLoadError> load_icon_from_resources(Bytes resources, std::uint16_t group_id, std::uint32_t size) {
    auto entries = parse_resource_file(resources);
    if (!entries) {
        return Failure{std::move(entries).error()};
    }
    const auto group_data = find_resource(*entries, resource_type_group_icon, group_id, language_en_us);
    if (!group_data) {
        return Failure{IconLoadError{.reason = "no icon group " + std::to_string(group_id)}};
    }
    auto group = parse_icon_group(*group_data);
    if (!group) {
        return Failure{std::move(group).error()};
    }
    const auto chosen = best_icon_entry(*group, size);
    if (!chosen) {
        return Failure{IconLoadError{.reason = "icon group " + std::to_string(group_id) + " is empty"}};
    }
    // The image is looked up under the chosen entry's icon_id, not under the group id.
    const auto image_data = find_resource(*entries, resource_type_icon, chosen->icon_id, language_en_us);
    if (!image_data) {
        return Failure{IconLoadError{.reason = "icon group " + std::to_string(group_id) + " lists icon " +
                                               std::to_string(chosen->icon_id) + ", which is missing"}};
    }
    auto image = decode_icon_image(*image_data);
    if (!image) {
        // The decoder's reason is kept and prefixed with the icon number, so the message says
        // which image of the group failed.
        return Failure{IconLoadError{.reason = "icon " + std::to_string(chosen->icon_id) + ": " +
                                               image.error().reason}};
    }
    // An image already at size × size is returned as decoded. Otherwise, including a non-square
    // image, it is scaled to a square of that size.
    if (image->width == size && image->height == size) {
        return image;
    }
    return scale_image(*image, size, size);
}

}  // namespace shell::icons
