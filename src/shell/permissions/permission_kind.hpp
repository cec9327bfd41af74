#pragma once

// What a page can ask the user for through the engine, and how the shell meets each kind: put
// to the user in a bar and remembered, put to the user and never remembered, answered at once,
// or left to the engine. Plain C++: the backend maps WebKit's request types onto these kinds.

#include <optional>
#include <string_view>

namespace shell::permissions {

enum class PermissionKind {
    Notifications,
    Geolocation,
    ClipboardRead,
    StorageAccess,   // a site embedded in the page asks for its own cookies and storage
    MediaKeySystem,  // protected (DRM) media
    ScreenCapture,
    Camera,
    Microphone,
    DeviceInfo,      // the names of the media devices
    PointerLock,
    Other,           // a kind the shell does not know yet (asked, never remembered)
};

enum class Handling {
    Ask,                  // a bar; the answer is remembered per origin and kind
    AskNeverRemember,     // a bar; the answer holds for this request only
    Refuse,               // refused at once, no bar
    LeaveToEngine,        // the engine's own answer stands
};

[[nodiscard]] Handling handling_of(PermissionKind kind);

// The kind's name in the data folder's file; stable across versions.
[[nodiscard]] std::string_view storage_name(PermissionKind kind);
[[nodiscard]] std::optional<PermissionKind> kind_from_storage_name(std::string_view name);

// The kind a `navigator.permissions.query` name stands for ("notifications", "geolocation",
// "camera", ...); absent for a name the shell keeps nothing for.
[[nodiscard]] std::optional<PermissionKind> kind_from_query_name(std::string_view name);

}  // namespace shell::permissions
