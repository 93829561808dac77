/*
 * Packs each dropped path into a player file beside it and gathers the results into one message.
 * PackDroppedFiles opens the target stub when the first file needs it and shares it with the later
 * ones. For each file, PackOne derives the output name, checks what already stands there and hands
 * a request to BuildPlayerFile. A failure becomes that file's line in the message, and the next
 * file is still tried.
 */
#include "dropped_files.hpp"

#include <algorithm>
#include <cwctype>
#include <exception>

#include "movie/failure.hpp"
#include "movie/input_file.hpp"
#include "movie/movie_trailer.hpp"
#include "pack_command_line.hpp"
#include "pack_commands.hpp"
#include "target_stub.hpp"
#include "utf8_path.hpp"

namespace vorlenta::pack {
namespace {

// The 32-bit player runs on every Windows that runs either, 32-bit editions and ARM64 included,
// and plays with the 32-bit Flash Player control, the one most machines that kept Flash have.
constexpr StubTarget DroppedTarget = StubTarget::Windows;

// Works one native character at a time, so the length stays the same; towlower follows the current
// C locale.
std::filesystem::path::string_type Lower(std::filesystem::path::string_type text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](auto c) { return static_cast<decltype(c)>(std::towlower(c)); });
    return text;
}

bool SameFileName(const std::filesystem::path& a, const std::filesystem::path& b) {
    return Lower(a.native()) == Lower(b.native());
}

// A Ruffle bundle: a folder, or a .ruf archive.
bool IsBundle(const std::filesystem::path& dropped) {
    std::error_code unknown;
    return std::filesystem::is_directory(dropped, unknown) ||
           Lower(dropped.extension().native()) == std::filesystem::path(".ruf").native();
}

// A file that raises Failure when opened or examined counts as no player file, so
// CheckNothingElseInTheWay refuses to replace it.
bool IsPlayerFile(const std::filesystem::path& path) {
    try {
        InputFile file(path);
        return LocateEmbeddedMovie(file).has_value();
    } catch (const Failure&) {
        return false;
    }
}

void CheckNothingElseInTheWay(const std::filesystem::path& output) {
    std::error_code unknown;
    // symlink_status sees a link even when its target is gone, so a dangling link still counts as
    // in the way.
    if (!std::filesystem::exists(std::filesystem::symlink_status(output, unknown))) return;
    if (!IsPlayerFile(output)) {
        throw Failure(Utf8FromPath(output) +
                      " already exists and is not a player file, so it is left as it "
                      "is: move it away, or name another file with "
                      "vorlenta-pack build -o");
    }
}

std::string PackOne(const TargetStub& stub, const std::filesystem::path& dropped) {
    const std::filesystem::path output = PlayerFileBeside(dropped);
    // Must run before BuildPlayerFile, which is given this same path to write.
    CheckNothingElseInTheWay(output);
    BuildRequest request;
    request.stub = stub.Path();
    request.output = output;
    (IsBundle(dropped) ? request.bundle : request.movie) = dropped;
    BuildPlayerFile(request);
    return "Made " + Utf8FromPath(output) + ", the Windows player file (32-bit) of " +
           Utf8FromPath(dropped.filename()) + ".";
}

}  // namespace

std::filesystem::path PlayerFileBeside(const std::filesystem::path& dropped) {
    auto output = dropped;
    // A folder's name is its own, dots and all ("Castle 1.2"); a file's loses its extension.
    std::error_code unknown;
    if (std::filesystem::is_directory(dropped, unknown)) {
        output += ".exe";
    } else {
        output.replace_extension(".exe");
    }
    // "old.exe" would come out as "old.exe", the input itself, so it becomes "old-player.exe".
    // Case is ignored, so "OLD.EXE" is caught too and gives "OLD-player.exe".
    if (SameFileName(output, dropped)) {
        output.replace_filename(dropped.stem().native() +
                                std::filesystem::path("-player.exe").native());
    }
    return output;
}

DropOutcome PackDroppedFiles(const std::vector<std::string>& files) {
    DropOutcome outcome;
    std::unique_ptr<TargetStub> stub;
    for (const std::string& file : files) {
        std::string line;
        try {
            // Opened inside the try, so a stub that cannot be opened is reported like any other
            // failure. `stub` then stays empty and the next file tries again.
            if (!stub) stub = OpenTargetStub(DroppedTarget);
            line = PackOne(*stub, PathFromUtf8(file));
        } catch (...) {
            line = DescribeFailure(std::current_exception());
            outcome.failed = true;
        }
        outcome.message += (outcome.message.empty() ? "" : "\n\n") + line;
    }
    return outcome;
}

}  // namespace vorlenta::pack
