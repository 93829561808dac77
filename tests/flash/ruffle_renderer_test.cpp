/*
 * Checks how a renderer's name, given as text, becomes a RuffleRenderer. ChooseRenderer takes text
 * that may be null and the host's own choice; a name it does not know gives the host's choice
 * together with a complaint. RendererName goes the other way, and the last test sends each name
 * back through ChooseRenderer.
 */
#include "flash/ruffle/ruffle_renderer.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

namespace vorlenta {
namespace {

struct ValueCase {
    const char* name;
    // Null stands for a variable that is not set; like the empty string it gives the host's choice
    // without a complaint.
    const char* value;
    std::optional<RuffleRenderer> renderer;
    bool complains;
};
void PrintTo(const ValueCase& row, std::ostream* out) {
    *out << row.name;
}

// A host's own choice, other than Ruffle's pick and the renderer most cases name.
constexpr RuffleRenderer Shipped = RuffleRenderer::Canvas;

class RendererChoiceTest : public testing::TestWithParam<ValueCase> {};

TEST_P(RendererChoiceTest, TakesRuffleNamesAndComplainsOfAnythingElse) {
    const RendererChoice choice = ChooseRenderer(GetParam().value, Shipped);
    EXPECT_EQ(choice.renderer, GetParam().renderer);
    EXPECT_EQ(choice.complaint.has_value(), GetParam().complains);
}

// Names must match exactly: a capital letter or a trailing space is enough for a complaint.
INSTANTIATE_TEST_SUITE_P(
    Values, RendererChoiceTest,
    testing::Values(ValueCase{"Unset", nullptr, Shipped, false},
                    ValueCase{"Empty", "", Shipped, false},
                    ValueCase{"WgpuWebgl", "wgpu-webgl", RuffleRenderer::WgpuWebgl, false},
                    ValueCase{"Webgl", "webgl", RuffleRenderer::Webgl, false},
                    ValueCase{"Canvas", "canvas", RuffleRenderer::Canvas, false},
                    ValueCase{"OtherCase", "WebGL", Shipped, true},
                    ValueCase{"WebGpuIsNotOffered", "webgpu", Shipped, true},
                    ValueCase{"TrailingSpace", "canvas ", Shipped, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RendererFallbackTest, WithoutAChoiceOfTheHostsIsLeftToRuffle) {
    EXPECT_EQ(ChooseRenderer(nullptr, std::nullopt).renderer, std::nullopt);
    // An unknown name with no host choice to fall back on gives no renderer at all.
    EXPECT_EQ(ChooseRenderer("gl", std::nullopt).renderer, std::nullopt);
}

TEST(RendererChoiceComplaintTest, IsOneLineNamingTheVariableAndEveryRenderer) {
    // If there is no complaint, value() throws and the test fails here.
    const std::string complaint = ChooseRenderer("gl", Shipped).complaint.value();
    EXPECT_EQ(complaint.find('\n'), std::string::npos);
    for (const char* word : {"VORLENTA_RENDERER", "wgpu-webgl", "webgl", "canvas"}) {
        EXPECT_NE(complaint.find(word), std::string::npos) << word;
    }
}

TEST(RendererNameTest, IsTheNameTheChoiceTakes) {
    for (const RuffleRenderer renderer :
         {RuffleRenderer::WgpuWebgl, RuffleRenderer::Webgl, RuffleRenderer::Canvas}) {
        // The fallback is nullopt, so a name that is not recognised cannot pass by way of the
        // fallback.
        EXPECT_EQ(
            ChooseRenderer(std::string(RendererName(renderer)).c_str(), std::nullopt).renderer,
            renderer);
    }
}

}  // namespace
}  // namespace vorlenta
