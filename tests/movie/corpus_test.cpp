// Real movies written by other tools, against header values read by two independent parsers.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "app/client_fit.hpp"
#include "movie/stage_probe.hpp"

namespace vorlenta {
namespace {

const std::filesystem::path Corpus = VORLENTA_CORPUS_DIR;

std::vector<std::string> SplitTabs(const std::string& line) {
    std::vector<std::string> fields;
    std::stringstream stream(line);
    for (std::string field; std::getline(stream, field, '\t');) fields.push_back(field);
    // `getline` yields no field after a final tab, so a row can come out short. Padding with empty
    // strings to 14 keeps row[13] valid, and longer rows keep their extra fields.
    fields.resize(std::max<std::size_t>(fields.size(), 14));
    return fields;
}

TEST(CorpusTest, EveryFileGivesItsReferenceHeader) {
    std::ifstream reference(Corpus / "reference.tsv");
    if (!reference) {
        GTEST_SKIP() << "the corpus is absent (" << (Corpus / "reference.tsv")
                     << " does not exist): the real movies are not checked";
    }
    std::string line;
    std::getline(reference, line);
    // Consumes the column titles before the loop; an empty file or one of another format stops the
    // test here.
    ASSERT_EQ(SplitTabs(line)[0], "file");
    int checked = 0;
    while (std::getline(reference, line)) {
        const auto row = SplitTabs(line);
        SCOPED_TRACE(row[0] + " (" + row[13] + ")");
        const MovieHeader header = ProbeMovieHeader(Corpus / "swf" / row[0]);
        const ClientSize client = FitClientToStage(header);
        // Other rows are files that are no movie. Their number columns are not parsed, since
        // `std::stoi` throws on an empty field.
        if (row[1] == "FWS" || row[1] == "CWS" || row[1] == "ZWS") {
            EXPECT_EQ(SignatureName(header.signature), row[1]);
            EXPECT_EQ(header.version, std::stoi(row[2]));
            EXPECT_EQ(header.xMin, std::stol(row[4]));
            EXPECT_EQ(header.xMax, std::stol(row[5]));
            EXPECT_EQ(header.yMin, std::stol(row[6]));
            EXPECT_EQ(header.yMax, std::stol(row[7]));
            // The reference rounds negative extents too; the window counts them as nothing.
            EXPECT_EQ(client.width, std::max(0, std::stoi(row[8])));
            // The bar is added after the clamp, so a height of -20 still leaves room for the whole
            // bar.
            EXPECT_EQ(client.height, std::max(0, std::stoi(row[9])) + ControlBarHeight);
        } else {
            // Probing a file that is no movie does not throw but gives an empty stage.
            EXPECT_EQ(header.signature, Signature::NotSwf);
            EXPECT_EQ(header.StageWidthTwips(), 0);
            EXPECT_EQ(header.StageHeightTwips(), 0);
            EXPECT_EQ(client, (ClientSize{0, ControlBarHeight}));
        }
        ++checked;
    }
    // A reference with titles but no rows would otherwise pass without comparing anything.
    EXPECT_GT(checked, 0);
    std::cout << "checked " << checked << " corpus files\n";
}

}  // namespace
}  // namespace vorlenta
