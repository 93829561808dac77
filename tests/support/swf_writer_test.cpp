// The action bytes the writer puts in a movie, worked out by hand from the AVM1 record layout.
#include "support/swf_writer.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <initializer_list>
#include <ostream>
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

}  // namespace
}  // namespace vorlenta::test
