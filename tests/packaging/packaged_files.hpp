#pragma once

// What an installation of qel holds, relative to its prefix: shared by the install and package
// tests.

#include <cstdint>
#include <string>
#include <vector>

namespace qel_test::packaging {

inline const std::string desktop_entry_path = "share/applications/com.norvela.desktop.desktop";

struct InstalledIcon {
    std::string path;
    std::uint32_t pixels;  // 0 for the scalable SVG
};

inline const std::vector<InstalledIcon> installed_icons{
    {"share/icons/hicolor/16x16/apps/com.norvela.desktop.png", 16},
    {"share/icons/hicolor/24x24/apps/com.norvela.desktop.png", 24},
    {"share/icons/hicolor/32x32/apps/com.norvela.desktop.png", 32},
    {"share/icons/hicolor/48x48/apps/com.norvela.desktop.png", 48},
    {"share/icons/hicolor/64x64/apps/com.norvela.desktop.png", 64},
    {"share/icons/hicolor/128x128/apps/com.norvela.desktop.png", 128},
    {"share/icons/hicolor/128x128@2/apps/com.norvela.desktop.png", 256},
    {"share/icons/hicolor/256x256/apps/com.norvela.desktop.png", 256},
    {"share/icons/hicolor/scalable/apps/com.norvela.desktop.svg", 0},
};

// Every file an installation holds: the program, the desktop entry and the icons.
inline std::vector<std::string> installed_files() {
    std::vector<std::string> files{"bin/qel", desktop_entry_path};
    for (const InstalledIcon& icon : installed_icons) {
        files.push_back(icon.path);
    }
    return files;
}

}  // namespace qel_test::packaging
