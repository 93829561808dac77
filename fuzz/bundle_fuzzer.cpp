// What a player file carries before its movie, on any bytes, read as the player reads it: it is
// refused with a Failure, or it gives a bundle whose names are distinct when case is folded and
// stay inside the content, whose every file reads as its listed size or is refused with a
// Failure, whose movie is the movie, and where a path leading out holds nothing. What it reads,
// packed again, reads back the same.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "fuzz_files.hpp"
#include "movie/bundle_entry_name.hpp"
#include "movie/failure.hpp"
#include "movie/player_file_content.hpp"
#include "support/bundled_player_file.hpp"
#include "support/player_file.hpp"
#include "support/swf_writer.hpp"

namespace {

using vorlenta::BundleEntry;
using vorlenta::PlayerFileContent;

const std::vector<std::byte>& Movie() {
    static const auto movie =
        vorlenta::test::MinimalMovie({0, 16000, 0, 12000}, vorlenta::test::Compression::None);
    return movie;
}

std::optional<PlayerFileContent> Read(const std::filesystem::path& path) {
    try {
        return vorlenta::ReadPlayerFileContent(path.native());
    } catch (const vorlenta::Failure&) {
        return std::nullopt;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto items = std::as_bytes(std::span(data, size));
    const std::filesystem::path program = vorlenta::fuzz::Scratch().path / "Game";
    vorlenta::fuzz::WriteFile(program, vorlenta::test::PlayerFileWithItems(
                                           vorlenta::test::StandInStub(), items, Movie()));
    const auto content = Read(program);
    if (!content || !content->bundle) return 0;

    vorlenta::PackedSettings settings{content->movieName, content->filesBeside, content->settings};
    std::vector<std::pair<std::string, std::vector<std::byte>>> files;
    std::vector<std::string> folded;
    bool movieListed = false;
    for (const BundleEntry& entry : content->entries) {
        if (vorlenta::EntryNameProblem(entry.name)) __builtin_trap();
        folded.push_back(vorlenta::FoldedEntryName(entry.name));
        for (std::size_t i = 0; i + 1 < folded.size(); ++i) {
            if (folded[i] == folded.back()) __builtin_trap();
        }
        if (content->bundle->Read("../" + entry.name) || content->bundle->Read("/" + entry.name)) {
            __builtin_trap();
        }
        try {
            const auto bytes = content->bundle->Read(entry.name);
            if (!bytes || bytes->size() != entry.size) __builtin_trap();
            if (entry.name == content->movieName) {
                movieListed = true;
                if (*bytes != Movie()) __builtin_trap();
            } else {
                files.emplace_back(entry.name, *bytes);
            }
        } catch (const vorlenta::Failure&) {
        }
    }
    if (!movieListed) __builtin_trap();

    const std::filesystem::path again = vorlenta::fuzz::Scratch().path / "Again";
    vorlenta::fuzz::WriteFile(again, vorlenta::test::BundledPlayerFile(Movie(), settings, files));
    const auto reread = Read(again);
    if (!reread || !reread->bundle || reread->settings != content->settings ||
        reread->filesBeside != content->filesBeside || reread->movieName != content->movieName) {
        __builtin_trap();
    }
    for (const auto& [name, bytes] : files) {
        if (reread->bundle->Read(name) != bytes) __builtin_trap();
    }
    if (reread->entries.size() != files.size() + 1) __builtin_trap();
    return 0;
}
