#pragma once

// The shell's local protocol on a web context: "qel://localhost/<path>" is answered from the
// application's compiled-in files (resolve_local_asset), anything else fails with a not-found error
// whose text names nothing of the address.

#include <webkit2/webkit2.h>

#include "shell/backend/local_asset_resolution.hpp"

namespace shell::backend {

// The text of the error every address the local protocol cannot answer fails with.
inline constexpr const char* kLocalNotFoundText = "not found";

// Registers the scheme on `context`; the context keeps `lookup` until it is finalised.
void register_local_protocol(WebKitWebContext* context, AssetLookup lookup);

}  // namespace shell::backend
