#pragma once

// Owners for the GObjects of the icon loader.

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <memory>

namespace shell::icons {

struct GObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};

using PixbufPtr = std::unique_ptr<GdkPixbuf, GObjectUnref>;
using PixbufLoaderPtr = std::unique_ptr<GdkPixbufLoader, GObjectUnref>;

struct GErrorFree {
    void operator()(GError* error) const { g_error_free(error); }
};

using ErrorPtr = std::unique_ptr<GError, GErrorFree>;

}  // namespace shell::icons
