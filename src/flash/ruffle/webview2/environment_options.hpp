#pragma once

#include <wrl/client.h>

#include "flash/ruffle/webview2/webview2_interfaces.hpp"

namespace vorlenta {

// What the player asks of the WebView2 environment, as the runtime reads it: the movie's sound
// starts without a click first, as in the WebKitGTK host; the system's language; any runtime
// since the first release, which has every interface the player needs (it asks for later ones
// and does without them).
Microsoft::WRL::ComPtr<ICoreWebView2EnvironmentOptions> PlayerEnvironmentOptions();

}  // namespace vorlenta
