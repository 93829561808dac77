#pragma once

#include <objidl.h>
#include <windows.h>
#include <wrl/client.h>

#include "flash/ruffle/page_server.hpp"

namespace vorlenta {

// The body of an answer to the engine as the stream it reads: a page file's bytes, taken over
// without a copy, or the movie read from its file as the engine asks for it. Seekable, and read
// only.
Microsoft::WRL::ComPtr<IStream> ResponseStream(PageResponse& answer);

}  // namespace vorlenta
