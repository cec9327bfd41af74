#pragma once

// Where a page-to-host call comes from, decided from the address of the calling page as the host
// knows it (the webview's own committed page address), never from anything the page sends.

#include "shell/access/access_gate.hpp"
#include "shell/url/url.hpp"

#include <span>
#include <string>

namespace shell::channel {

// Local when one of these holds, remote with `page` otherwise:
//   1. `page` is on the shell's own protocol at its one address, "qel://localhost" (no other
//      host, no port), which only the shell answers;
//   2. `page` has the scheme, host and port of `base_address` (the path plays no part);
//   3. `page` is on a protocol of `custom_protocols` (names compared without regard to ASCII case).
// An http(s) address on a ".localhost" name is remote: on this platform the shell serves nothing
// there, and whatever listens on the loopback answers it.
[[nodiscard]] access::CallOrigin classify_origin(const url::Url& page, const url::Url& base_address,
                                                 std::span<const std::string> custom_protocols);

}  // namespace shell::channel
