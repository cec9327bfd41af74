#include "shell/permissions/permission_kind.hpp"

#include <array>
#include <utility>

namespace shell::permissions {

namespace {

constexpr std::array<std::pair<PermissionKind, std::string_view>, 11> kStorageNames{{
    {PermissionKind::Notifications, "notifications"},
    {PermissionKind::Geolocation, "geolocation"},
    {PermissionKind::ClipboardRead, "clipboard-read"},
    {PermissionKind::StorageAccess, "storage-access"},
    {PermissionKind::MediaKeySystem, "media-key-system"},
    {PermissionKind::ScreenCapture, "screen-capture"},
    {PermissionKind::Camera, "camera"},
    {PermissionKind::Microphone, "microphone"},
    {PermissionKind::DeviceInfo, "device-info"},
    {PermissionKind::PointerLock, "pointer-lock"},
    {PermissionKind::Other, "other"},
}};

}  // namespace

Handling handling_of(PermissionKind kind) {
    switch (kind) {
        case PermissionKind::Notifications:
        case PermissionKind::Geolocation:
        case PermissionKind::ClipboardRead:
        case PermissionKind::StorageAccess:
        case PermissionKind::MediaKeySystem: return Handling::Ask;
        // A screen shown to a site once is not a screen shown to it for good; and kinds the
        // shell cannot tell apart must not share one remembered answer.
        case PermissionKind::ScreenCapture:
        case PermissionKind::Other: return Handling::AskNeverRemember;
        // The webview's media stream is off: no camera or microphone reaches a page, and so no
        // device has a name to give.
        case PermissionKind::Camera:
        case PermissionKind::Microphone:
        case PermissionKind::DeviceInfo: return Handling::Refuse;
        case PermissionKind::PointerLock: return Handling::LeaveToEngine;
    }
    return Handling::Refuse;
}

std::string_view storage_name(PermissionKind kind) {
    for (const auto& [known, name] : kStorageNames) {
        if (known == kind) return name;
    }
    return "other";
}

std::optional<PermissionKind> kind_from_storage_name(std::string_view name) {
    for (const auto& [kind, known] : kStorageNames) {
        if (known == name) return kind;
    }
    return std::nullopt;
}

std::optional<PermissionKind> kind_from_query_name(std::string_view name) {
    if (name == "notifications") return PermissionKind::Notifications;
    if (name == "geolocation") return PermissionKind::Geolocation;
    if (name == "clipboard-read") return PermissionKind::ClipboardRead;
    if (name == "storage-access") return PermissionKind::StorageAccess;
    if (name == "camera") return PermissionKind::Camera;
    if (name == "microphone") return PermissionKind::Microphone;
    return std::nullopt;
}

}  // namespace shell::permissions
