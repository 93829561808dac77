/*
 * Translates between Ruffle's renderer names and the enum through one table, read in both
 * directions, so a name accepted from the user is the one given back for that renderer.
 */
#include "flash/ruffle/ruffle_renderer.hpp"

#include <array>
#include <utility>

namespace vorlenta {
namespace {

constexpr std::array<std::pair<std::string_view, RuffleRenderer>, 3> Renderers{{
    {"wgpu-webgl", RuffleRenderer::WgpuWebgl},
    {"webgl", RuffleRenderer::Webgl},
    {"canvas", RuffleRenderer::Canvas},
}};

}  // namespace

std::string_view RendererName(RuffleRenderer renderer) {
    for (const auto& [name, named] : Renderers) {
        if (named == renderer) return name;
    }
    return {};
}

RendererChoice ChooseRenderer(const char* value, std::optional<RuffleRenderer> shipped) {
    if (value == nullptr || *value == '\0') return {shipped, std::nullopt};
    for (const auto& [name, renderer] : Renderers) {
        // The whole text must match, case included: "webgl" chooses Webgl, while "WebGL" matches
        // nothing and leaves the shipped renderer with the complaint.
        if (name == value) return {renderer, std::nullopt};
    }
    return {shipped, std::string(RendererVariable) +
                         " names no renderer of Ruffle's (wgpu-webgl, webgl or canvas); "
                         "the movie is drawn as without it"};
}

}  // namespace vorlenta
