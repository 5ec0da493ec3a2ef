// Which requests the map server answers: only those a page of its own could make. A
// browser sends the name it looked up in the Host header, so a page of another site that
// had its name resolve to 127.0.0.1 (DNS rebinding) is told apart by it and refused.
#pragma once

#include <string_view>

namespace quarnel {

// True for "localhost" or "127.0.0.1" with the server's port (in any case for the name;
// without a port only when the server listens on 80, as a browser leaves it out then).
bool IsAllowedHost(std::string_view host, int port);

}  // namespace quarnel
