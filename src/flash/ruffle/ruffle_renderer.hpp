#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vorlenta {

// How Ruffle draws a movie, by its names for them (its `preferredRenderer` option). Ruffle tries
// the one it is given first and falls back to the others where that one cannot start.
enum class RuffleRenderer { WgpuWebgl, Webgl, Canvas };

// The environment variable by which a user whose graphics driver draws a movie wrongly chooses
// another renderer.
inline constexpr const char* RendererVariable = "VORLENTA_RENDERER";

std::string_view RendererName(RuffleRenderer renderer);

struct RendererChoice {
    std::optional<RuffleRenderer> renderer;
    // One line for the user when the variable names no renderer, who then gets the shipped one.
    std::optional<std::string> complaint;
};

// The renderer for the value of RendererVariable, null or empty when it is not set; `shipped`, the
// host's own choice (none: Ruffle's pick), when the user made none.
RendererChoice ChooseRenderer(const char* value, std::optional<RuffleRenderer> shipped);

}  // namespace vorlenta
