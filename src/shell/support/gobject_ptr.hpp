#pragma once

// Ownership of GLib and GObject references for every concern of the shell that holds them (the
// backend's windows and webviews, the icon loader's pixbufs): each pointer type carries its release.
// Header-only; its users bring GLib's include directories.

#include <glib-object.h>

#include <memory>

namespace shell {

struct GObjectUnref {
    void operator()(gpointer object) const noexcept { g_object_unref(object); }
};

// Owns one reference to a GObject.
template <class T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

// Takes over a reference the caller already holds (a "transfer full" return).
template <class T>
[[nodiscard]] GObjectPtr<T> adopt(T* object) noexcept {
    return GObjectPtr<T>(object);
}

// Takes a reference of its own; sinks a floating one (widgets, which GTK creates floating).
template <class T>
[[nodiscard]] GObjectPtr<T> retain(T* object) noexcept {
    g_object_ref_sink(object);
    return GObjectPtr<T>(object);
}

struct GErrorFree {
    void operator()(GError* error) const noexcept { g_error_free(error); }
};
using GErrorPtr = std::unique_ptr<GError, GErrorFree>;

struct GFree {
    void operator()(gpointer memory) const noexcept { g_free(memory); }
};
using GCharPtr = std::unique_ptr<gchar, GFree>;

struct GVariantUnref {
    void operator()(GVariant* value) const noexcept { g_variant_unref(value); }
};
// Owns one reference to a GVariant (take floating ones with g_variant_ref_sink first).
using GVariantPtr = std::unique_ptr<GVariant, GVariantUnref>;

}  // namespace shell
