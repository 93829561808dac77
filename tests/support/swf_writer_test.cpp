// The bytes the writer puts in a movie, worked out by hand from the AVM1 and SWF record layouts.
#include "support/swf_writer.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <initializer_list>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace vorlenta::test {
namespace {

using testing::ElementsAreArray;

std::vector<std::byte> Bytes(std::initializer_list<int> values) {
    std::vector<std::byte> bytes;
    for (const int value : values) bytes.push_back(static_cast<std::byte>(value));
    return bytes;
}

// The bytes of a string and its closing zero.
std::vector<int> Text(const std::string& text) {
    std::vector<int> codes(text.begin(), text.end());
    codes.push_back(0);
    return codes;
}

std::vector<std::byte> Join(std::initializer_list<std::vector<int>> parts) {
    std::vector<std::byte> bytes;
    for (const auto& part : parts) {
        for (const int value : part) bytes.push_back(static_cast<std::byte>(value));
    }
    return bytes;
}

std::vector<int> PushString(const std::string& text) {
    std::vector<int> record{0x96, static_cast<int>(text.size() + 2), 0x00, 0x00};
    for (const int c : Text(text)) record.push_back(c);
    return record;
}

// flash.external.ExternalInterface: a variable, then two members.
const std::vector<int> ExternalInterface = [] {
    std::vector<int> codes;
    for (const auto& part :
         {PushString("flash"), std::vector<int>{0x1C}, PushString("external"),
          std::vector<int>{0x4E}, PushString("ExternalInterface"), std::vector<int>{0x4E}}) {
        codes.insert(codes.end(), part.begin(), part.end());
    }
    return codes;
}();

struct ActionCase {
    const char* name;
    Actions actions;
    std::vector<std::byte> bytes;
};
void PrintTo(const ActionCase& row, std::ostream* out) {
    *out << row.name;
}

class ActionBytesTest : public testing::TestWithParam<ActionCase> {};

TEST_P(ActionBytesTest, AreTheRecordsAFlashCompilerWrites) {
    EXPECT_THAT(GetParam().actions.Bytes(), ElementsAreArray(GetParam().bytes));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ActionBytesTest,
    testing::Values(
        ActionCase{"NoActionsIsTheEndAlone", Actions(), Bytes({0x00})},
        // 0x83, a 16-bit length of 26, "FSCommand:fullscreen\0true\0", then ActionEnd.
        ActionCase{"FsCommandIsAGetUrlWithTheArgumentsAsTarget",
                   Actions().FsCommand("fullscreen", "true"),
                   Join({{0x83, 26, 0x00}, Text("FSCommand:fullscreen"), Text("true"), {0x00}})},
        ActionCase{"GetUrlsFollowOneAnother", Actions().GetUrl("a", "_self").FsCommand("quit", ""),
                   Join({{0x83, 8, 0x00},
                         Text("a"),
                         Text("_self"),
                         {0x83, 16, 0x00},
                         Text("FSCommand:quit"),
                         Text(""),
                         {0x00}})},
        // Arguments last first, then the function name, the count 3 as an integer (type 7),
        // the class, and "call" with CallMethod; Pop drops the result.
        ActionCase{"ExternalInterfaceCallPushesItsArgumentsLastFirst",
                   Actions().CallExternalInterface("f", {"a", "b"}),
                   Join({PushString("b"),
                         PushString("a"),
                         PushString("f"),
                         {0x96, 5, 0x00, 0x07, 3, 0, 0, 0},
                         ExternalInterface,
                         PushString("call"),
                         {0x52, 0x17, 0x00}})},
        // An anonymous empty function (DefineFunction: no name, no parameters, no code), null
        // (type 2) and the name, three arguments.
        ActionCase{"AddCallbackGivesAnEmptyFunction", Actions().AddExternalCallback("remove"),
                   Join({{0x9B, 5, 0x00, 0x00, 0, 0, 0, 0},
                         {0x96, 1, 0x00, 0x02},
                         PushString("remove"),
                         {0x96, 5, 0x00, 0x07, 3, 0, 0, 0},
                         ExternalInterface,
                         PushString("addCallback"),
                         {0x52, 0x17, 0x00}})},
        // while (i < 3) i = i + 1: the condition (6 + 1 + 8 + 1 bytes), Not, an If over the
        // body (23 bytes) and the Jump, the body, and a Jump back over itself, the body, the If,
        // the Not and the condition: -(5 + 23 + 5 + 1 + 16) = -50, 0xFFCE.
        ActionCase{"WhileBranchesPastTheBodyAndBackToTheCondition",
                   Actions().While(Actions().PushString("i").GetVariable().PushInteger(3).Less(),
                                   Actions()
                                       .PushString("i")
                                       .PushString("i")
                                       .GetVariable()
                                       .PushInteger(1)
                                       .Add()
                                       .SetVariable()),
                   Join({PushString("i"),
                         {0x1C},
                         {0x96, 5, 0x00, 0x07, 3, 0, 0, 0},
                         {0x48, 0x12},
                         {0x9D, 2, 0x00, 28, 0x00},
                         PushString("i"),
                         PushString("i"),
                         {0x1C},
                         {0x96, 5, 0x00, 0x07, 1, 0, 0, 0},
                         {0x47, 0x1D},
                         {0x99, 2, 0x00, 0xCE, 0xFF},
                         {0x00}})},
        // DefineFunction's code size counts the body that follows the record.
        ActionCase{"AFunctionCarriesItsBodyAfterItsRecord",
                   Actions().PushFunction(Actions().PushNull()),
                   Join({{0x9B, 5, 0x00, 0x00, 0, 0, 4, 0}, {0x96, 1, 0x00, 0x02}, {0x00}})}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DoActionTagTest, CarriesTheActionsUnderCode12) {
    SwfWriter::Header header;
    header.frame = {0, 0, 0, 0};
    header.rectBits = 0;
    const std::vector<std::byte> movie =
        SwfWriter(header).DoAction(Actions().FsCommand("quit", "")).Finish(Compression::None);

    // After the 8-byte header, the 1-byte RECT of Nbits 0, frame rate and count: code 12 with
    // the short length 20 in the low 6 bits, 0x0314.
    const std::vector<std::byte> body(movie.begin() + 13, movie.end());
    EXPECT_THAT(body,
                ElementsAreArray(Join(
                    {{0x14, 0x03}, {0x83, 16, 0x00}, Text("FSCommand:quit"), Text(""), {0x00}})));
}

// The body of the only tag after the header, the 1-byte RECT of Nbits 0, frame rate and count.
std::vector<std::byte> OnlyTagBody(const std::vector<std::byte>& movie, std::uint16_t code) {
    const std::vector<std::byte> tags(movie.begin() + 13, movie.end());
    const unsigned head = static_cast<unsigned>(tags.at(0)) | static_cast<unsigned>(tags.at(1))
                                                                  << 8;
    EXPECT_EQ(head >> 6, code);
    if ((head & 0x3F) == 0x3F) return {tags.begin() + 6, tags.end()};
    EXPECT_EQ(head & 0x3F, tags.size() - 2);
    return {tags.begin() + 2, tags.end()};
}

SwfWriter EmptyStage() {
    SwfWriter::Header header;
    header.frame = {0, 0, 0, 0};
    header.rectBits = 0;
    return SwfWriter(header);
}

struct MatrixCase {
    const char* name;
    Matrix matrix;
    std::vector<std::byte> bytes;
};
void PrintTo(const MatrixCase& row, std::ostream* out) {
    *out << row.name;
}

class MatrixBytesTest : public testing::TestWithParam<MatrixCase> {};

TEST_P(MatrixBytesTest, AreTheFieldsEachWithItsBitCount) {
    EXPECT_THAT(EncodeMatrix(GetParam().matrix), ElementsAreArray(GetParam().bytes));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MatrixBytesTest,
    testing::Values(
        // No scale, no rotation, a translation of 1-bit zeros.
        MatrixCase{"IdentityIsOneBitTranslations", Matrix{}, Bytes({0x02, 0x00})},
        // Scale 2 and 0.5 in 19 bits (131072 and 32768), rotation -1 and 0.25 in 17, the
        // translation 100, -20 in 8.
        MatrixCase{"ScaleRotationAndTranslation", Matrix{2, 0.5, -1, 0.25, 100, -20},
                   Bytes({0xCD, 0x00, 0x00, 0x08, 0x00, 0x0C, 0x60, 0x00, 0x04, 0x00, 0x04, 0x32,
                          0x76, 0x00})}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DefineShapeTest, WritesFillStylesBoundsAndEdgesOfEveryKind) {
    Fill gradient;
    gradient.kind = Fill::Kind::LinearGradient;
    gradient.gradient = {{0, {255, 0, 0, 255}}, {255, {0, 0, 255, 128}}};
    const std::vector<std::byte> body = OnlyTagBody(
        EmptyStage()
            .DefineShape(ShapeTag::DefineShape4, 7, {gradient}, {{1, {{0, 0}, {100, 0}, {0, 200}}}})
            .Finish(Compression::None),
        83);
    // Id; shape and edge bounds (0, 100, 0, 200 in 9 bits); no flags; one linear gradient of
    // an identity matrix and two RGBA stops; no line styles; then 1 fill bit and 0 line bits, a
    // move to (0, 0) with fill style 1, a horizontal edge of 100, a general one of (-100, 200)
    // in 9 bits, a vertical one of -200 and the end.
    EXPECT_THAT(body, ElementsAreArray(Join(
                          {{7, 0},
                           {0x48, 0x00, 0xC8, 0x00, 0x64, 0x00},
                           {0x48, 0x00, 0xC8, 0x00, 0x64, 0x00},
                           {0x00},
                           {1, 0x10, 0x02, 0x00, 2, 0, 255, 0, 0, 255},
                           {255, 0, 0, 255, 128},
                           {0},
                           {0x10, 0x14, 0x27, 0x61, 0x93, 0x7E, 0x71, 0x91, 0xBB, 0x38, 0x00}})));
}

TEST(DefineShapeTest, ABitmapFillNamesItsBitmapBeforeItsMatrix) {
    Fill bitmap;
    bitmap.kind = Fill::Kind::ClippedBitmapUnsmoothed;
    bitmap.matrix.translateX = 40;
    bitmap.matrix.translateY = 60;
    bitmap.bitmapId = 0x0203;
    const std::vector<std::byte> body = OnlyTagBody(
        EmptyStage().DefineShape(ShapeTag::DefineShape3, 1, {bitmap}, {}).Finish(Compression::None),
        32);
    // An empty RECT of 1-bit fields, one fill: 0x43, the id, the translation (40, 60) in 7 bits;
    // no line styles; 1 fill bit and the end.
    EXPECT_THAT(
        body,
        ElementsAreArray(Join(
            {{1, 0, 0x08, 0x00}, {1, 0x43, 0x03, 0x02, 0x0E, 0xA1, 0xE0}, {0}, {0x10, 0x00}})));
}

TEST(DefineBitmapTest, IsZlibArgbWithAlphaPremultiplied) {
    const std::vector<Rgba> pixels{{255, 0, 0, 255}, {200, 100, 50, 128}};
    const std::vector<std::byte> body =
        OnlyTagBody(EmptyStage().DefineBitmap(9, 1, 2, pixels).Finish(Compression::None), 36);
    EXPECT_THAT(std::vector(body.begin(), body.begin() + 7),
                ElementsAreArray(Bytes({9, 0, 5, 1, 0, 2, 0})));
    std::vector<std::byte> argb(8);
    uLongf size = argb.size();
    ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(argb.data()), &size,
                         reinterpret_cast<const Bytef*>(body.data() + 7), body.size() - 7),
              Z_OK);
    // 200 * 128 / 255 = 100.4, 100 * 128 / 255 = 50.2, 50 * 128 / 255 = 25.1.
    EXPECT_THAT(argb, ElementsAreArray(Bytes({255, 255, 0, 0, 128, 100, 50, 25})));
}

TEST(DefineFontTest, OffsetsCountFromTheOffsetTableAndCodesFollowTheShapes) {
    const Glyph square{u'A', {{{0, -1024}, {1024, -1024}, {1024, 0}, {0, 0}}}};
    const std::vector<std::byte> body = OnlyTagBody(
        EmptyStage().DefineFont(3, "Blk", {square, square}).Finish(Compression::None), 75);
    // The square: 1 fill bit, a move to (0, -1024) in 11 bits, edges of 1024
    // in 12 bits and of -1024 in 11, the end.
    const std::vector<int> shape{0x10, 0x15, 0x60, 0x02, 0x00, 0x7A, 0x10, 0x03,
                                 0xA5, 0x00, 0x39, 0x20, 0x07, 0x2C, 0x00, 0x00};
    // Id, wide offsets and codes, Latin, the name, two glyphs; offsets 12, 28 and the code
    // table's 44 from the table's start.
    EXPECT_THAT(body, ElementsAreArray(Join({{3, 0, 0x0C, 1, 3, 'B', 'l', 'k', 2, 0},
                                             {12, 0, 0, 0, 28, 0, 0, 0, 44, 0, 0, 0},
                                             shape,
                                             shape,
                                             {'A', 0, 'A', 0}})));
}

TEST(DefineTextTest, EachRecordNamesItsFontColourPlaceAndHeightBeforeItsGlyphs) {
    const TextRun run{.fontId = 3,
                      .height = 1600,
                      .color = {0x10, 0x20, 0x30},
                      .x = 40,
                      .y = -300,
                      .glyphs = {{0, 300}, {2, -20}}};
    const std::vector<std::byte> body = OnlyTagBody(
        EmptyStage().DefineText(5, {0, 1000, -800, 200}, {run}).Finish(Compression::None), 11);
    // Id, bounds in 11 bits, the identity matrix, 2 glyph bits and 10 advance bits; the record:
    // its flags, font 3, the colour, x 40, y -300, height 1600, two entries; the end.
    EXPECT_THAT(body, ElementsAreArray(Join({{5, 0},
                                             {0x58, 0x00, 0x7D, 0x13, 0x80, 0x64, 0x00},
                                             {0x02, 0x00, 2, 10},
                                             {0x8F, 3, 0, 0x10, 0x20, 0x30, 40, 0, 0xD4, 0xFE},
                                             {0x40, 0x06, 2, 0x12, 0xCB, 0xEC},
                                             {0}})));
}

TEST(PlaceMaskTest, CarriesTheClipDepthAfterTheMatrix) {
    const std::vector<std::byte> body =
        OnlyTagBody(EmptyStage().PlaceMask(4, 2, 9, 40, 60).Finish(Compression::None), 26);
    EXPECT_THAT(body, ElementsAreArray(Bytes({0x46, 2, 0, 4, 0, 0x0E, 0xA1, 0xE0, 9, 0})));
}

// Effects of PlaceObject3 ------------------------------------------------------------------

struct FilterCase {
    const char* name;
    Filter filter;
    std::vector<std::byte> bytes;  // the list of that one filter
};
void PrintTo(const FilterCase& row, std::ostream* out) {
    *out << row.name;
}

class FilterTest : public testing::TestWithParam<FilterCase> {};

TEST_P(FilterTest, IsWrittenAsItsRecordInAListOfOne) {
    EXPECT_THAT(EncodeFilters({GetParam().filter}), ElementsAreArray(GetParam().bytes));
}

// Blur sizes, angles and distances are 16.16 fixed point, strengths 8.8, all little-endian; the
// last byte holds the flags above the passes (the blur's passes above 3 reserved bits); a colour
// matrix is 20 single-precision floats.
INSTANTIATE_TEST_SUITE_P(
    Filters, FilterTest,
    testing::Values(FilterCase{"Blur", BlurFilter{16, 4.5, 3},
                               Bytes({1, 1, 0, 0, 0x10, 0, 0, 0x80, 4, 0, 0x18})},
                    FilterCase{"KnockoutGlow", GlowFilter{{1, 2, 3, 4}, 8, 8, 2, false, true, 1},
                               Bytes({1, 2, 1, 2, 3, 4, 0, 0, 8, 0, 0, 0, 8, 0, 0, 2, 0x61})},
                    FilterCase{"InnerDropShadow",
                               DropShadowFilter{{0, 0, 0, 255}, 4, 4, 0.5, 10, 1, true, false, 2},
                               Bytes({1, 0, 0,    0, 0, 255, 0, 0,  4, 0, 0, 0,   4,
                                      0, 0, 0x80, 0, 0, 0,   0, 10, 0, 0, 1, 0xA2})},
                    FilterCase{"ColorMatrix", ColorMatrixFilter{{1, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                                 0, 0, 0, 0, 0, 0, 0, 0, 0, -0.5f}},
                               [] {
                                   std::vector<int> codes{1, 6, 0, 0, 0x80, 0x3F};
                                   codes.insert(codes.end(), 18 * 4, 0);
                                   for (const int value : {0, 0, 0, 0xBF}) codes.push_back(value);
                                   return Join({codes});
                               }()}),
    [](const testing::TestParamInfo<FilterCase>& info) { return std::string(info.param.name); });

TEST(FilterTest, RefusesPassesOutsideOneToThirtyOne) {
    for (const unsigned passes : {0u, 32u}) {
        EXPECT_THROW(EncodeFilters({BlurFilter{4, 4, passes}}), std::invalid_argument) << passes;
    }
}

TEST(PlaceObjectWithEffectsTest, WritesOnlyTheEffectsGivenInTheirOrderAfterTheMatrix) {
    PlaceEffects all;
    all.filters = {BlurFilter{16, 4.5, 3}};
    all.blendMode = BlendMode::Multiply;
    all.cacheAsBitmap = true;
    PlaceEffects blendOnly;
    blendOnly.blendMode = BlendMode::Erase;
    const auto body = [](const PlaceEffects& effects) {
        return OnlyTagBody(
            EmptyStage().PlaceObjectWithEffects(4, 2, 40, 60, effects).Finish(Compression::None),
            70);
    };
    // Character and matrix; filter list, blend mode and cached bitmap; depth 2, character 4.
    EXPECT_THAT(body(all), ElementsAreArray(Join({{0x06, 0x07, 2, 0, 4, 0, 0x0E, 0xA1, 0xE0},
                                                  {1, 1, 0, 0, 0x10, 0, 0, 0x80, 4, 0, 0x18},
                                                  {3, 1}})));
    EXPECT_THAT(body(blendOnly),
                ElementsAreArray(Bytes({0x06, 0x02, 2, 0, 4, 0, 0x0E, 0xA1, 0xE0, 12})));
}

TEST(DefineSpriteTest, HoldsOneFrameOfItsPlacementsThenItsEnd) {
    PlaceEffects layer;
    layer.blendMode = BlendMode::Layer;
    const std::vector<std::byte> body = OnlyTagBody(
        EmptyStage().DefineSprite(9, {{4, 1, 40, 60, layer}}).Finish(Compression::None), 39);
    // Id 9, one frame; a PlaceObject3 (code 70, 10 bytes); ShowFrame; End.
    EXPECT_THAT(body,
                ElementsAreArray(Join({{9, 0, 1, 0},
                                       {0x8A, 0x11, 0x06, 0x02, 1, 0, 4, 0, 0x0E, 0xA1, 0xE0, 2},
                                       {0x40, 0x00, 0x00, 0x00}})));
}

}  // namespace
}  // namespace vorlenta::test
