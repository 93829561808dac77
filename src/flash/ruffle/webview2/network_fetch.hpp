#pragma once

#include <objidl.h>
#include <windows.h>
#include <wrl/client.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "flash/ruffle/network_request.hpp"

namespace vorlenta {

// A server's answer: its status and content type, and its body as a stream that reads from the
// connection as the engine reads it, so that a large body is never held whole.
struct NetworkAnswer {
    int status = 0;
    std::wstring reason;
    std::string contentType;
    std::optional<std::uint64_t> length;  // known, and the body as it comes
    Microsoft::WRL::ComPtr<IStream> body;
};

// Sends one request to its server with WinHTTP, with the system's proxy settings, and waits for
// the answer's head. Redirects are followed within http and https, never from https to http. No
// cookie, credential or cache of the system's goes with it. nullopt when no server answered (no
// connection, an unknown name, a failed TLS handshake, a timeout).
std::optional<NetworkAnswer> FetchFromNetwork(const NetworkAddress& address, const wchar_t* method,
                                              const std::vector<std::byte>& body,
                                              const std::wstring& contentType);

}  // namespace vorlenta
