// Answers one request of the page as the WebView2 host does, from the same code and the same
// bundle: page_answer BUNDLE MOVIE METHOD URL [CONTENT], the movie's files from the folder CONTENT
// when it is given. Writes the head as one line of JSON (status,
// reason, headers), then the body. The Chromium test asks it for every request of the page.
//
// A request off the page's origin, as the host judges it: page_answer --network METHOD URL
// [CONTENT_TYPE LENGTH] writes one line of JSON: the verdict ("forward", "preflight" or
// "refuse") and the headers the host answers with, for a forwarded request those of the server's
// answer of that type and length.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "flash/ruffle/movie_content.hpp"
#include "flash/ruffle/network_request.hpp"
#include "flash/ruffle/page_bundle.hpp"
#include "flash/ruffle/page_server.hpp"
#include "movie/folder_content.hpp"
#include "movie/input_file.hpp"
#include "support/test_files.hpp"

namespace {

std::string JsonString(const std::string& text) {
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
}

// CRLF-separated header lines as a JSON object.
std::string JsonHeaders(const std::string& lines) {
    std::string json = "{";
    for (std::size_t at = 0; at < lines.size();) {
        std::size_t end = lines.find("\r\n", at);
        if (end == std::string::npos) end = lines.size();
        const std::string line = lines.substr(at, end - at);
        const std::size_t colon = line.find(": ");
        json += (json.size() > 1 ? "," : "") + JsonString(line.substr(0, colon)) + ":" +
                JsonString(line.substr(colon + 2));
        at = end + 2;
    }
    return json + "}";
}

int JudgeNetworkRequest(int argc, char** argv) {
    if (argc != 4 && argc != 6) {
        std::fprintf(stderr, "usage: %s --network METHOD URL [CONTENT_TYPE LENGTH]\n", argv[0]);
        return 2;
    }
    const char* verdict = "refuse";
    std::string headers = "Cache-Control: no-store";
    switch (vorlenta::JudgeNetworkRequest(argv[2], argv[3])) {
        case vorlenta::NetworkVerdict::Forward:
            verdict = "forward";
            headers =
                argc == 6 ? vorlenta::NetworkAnswerHeaders(argv[4], std::stoull(argv[5])) : "";
            break;
        case vorlenta::NetworkVerdict::AnswerPreflight:
            verdict = "preflight";
            headers = vorlenta::PreflightAnswerHeaders();
            break;
        case vorlenta::NetworkVerdict::Refuse:
            break;
    }
    const std::string line =
        std::string("{\"verdict\":\"") + verdict + "\",\"headers\":" + JsonHeaders(headers) + "}\n";
    std::fwrite(line.data(), 1, line.size(), stdout);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == "--network") return JudgeNetworkRequest(argc, argv);
    if (argc != 5 && argc != 6) {
        std::fprintf(stderr, "usage: %s BUNDLE MOVIE METHOD URL [CONTENT]\n", argv[0]);
        return 2;
    }
    const std::vector<std::byte> bundleBytes = vorlenta::test::ReadBytes(argv[1]);
    const vorlenta::PageBundle bundle(bundleBytes);
    const std::filesystem::path movie = argv[2];
    const vorlenta::MovieContent content =
        argc == 6 ? vorlenta::MovieContent(std::string(vorlenta::MovieContent::DefaultEntryPath),
                                           vorlenta::OpenFolderContent(argv[5]))
                  : vorlenta::MovieContent();
    const vorlenta::PageServer server(
        bundle, [&movie] { return std::make_unique<vorlenta::InputFile>(movie.native()); },
        content);
    const vorlenta::PageResponse answer = server.Answer(argv[3], argv[4]);

    std::string head = "{\"status\":" + std::to_string(answer.status) +
                       ",\"reason\":" + JsonString(answer.reason) + ",\"headers\":{";
    for (std::size_t i = 0; i < answer.headers.size(); ++i) {
        head += (i > 0 ? "," : "") + JsonString(answer.headers[i].first) + ":" +
                JsonString(answer.headers[i].second);
    }
    head += "}}\n";
    std::fwrite(head.data(), 1, head.size(), stdout);
    std::fwrite(answer.body.data(), 1, answer.body.size(), stdout);
    if (answer.movie) {
        std::vector<std::byte> piece(65536);
        for (std::uint64_t at = 0; const std::size_t got = answer.movie->ReadSomeAt(at, piece);
             at += got) {
            std::fwrite(piece.data(), 1, got, stdout);
        }
    }
    return 0;
}
