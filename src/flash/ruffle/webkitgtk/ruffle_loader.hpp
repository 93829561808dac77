#pragma once

#include <memory>
#include <optional>

#include "flash/ruffle/ruffle_control.hpp"
#include "flash/ruffle/ruffle_renderer.hpp"
#include "flash/ruffle/webkitgtk/ruffle_engine.hpp"

namespace vorlenta {

// Ruffle's own pick, wgpu-webgl in WebKitGTK: it draws what Ruffle's webgl renderer leaves out,
// filters, several blend modes and Stage3D, though webgl makes its engine instance sooner.
inline constexpr std::optional<RuffleRenderer> ShippedRenderer = std::nullopt;

// The Ruffle engine and WebKitGTK live in a module embedded in the program, loaded only here:
// loading WebKitGTK's libraries alone takes longer than showing the window, so the player asks
// `control` for its first movie before. Loads the module and starts the engine on `control`'s
// page; the module stays loaded, since WebKitGTK may still call into it after the engine has
// gone, until the process ends. Throws Failure when the module cannot be loaded.
std::unique_ptr<RuffleEngine> LoadRuffleEngine(RuffleControl& control,
                                               RuffleEngine::EngineFailure onEngineFailure);

}  // namespace vorlenta
