/*
 * Derives everything about a stub's place from one table of targets. FindStub takes the paths that
 * StubCandidates builds and returns the first that is a regular file, so an installed stub wins
 * over one in a build tree.
 */
#include "stub_location.hpp"

#include <string>
#include <system_error>

#include "movie/failure.hpp"

namespace vorlenta::pack {
namespace {

struct TargetNames {
    StubTarget target;
    std::string_view name;         // as `--target` takes it, and the stub's folder when installed
    std::string_view stubName;     // the stub's file name
    std::string_view buildFolder;  // its preset's build tree beside the tool's; empty: the tool's
};

// Each StubTarget needs a row: without one, no name parses to it and NamesOf throws.
constexpr TargetNames Targets[] = {
    {StubTarget::Linux, "linux", "vorlenta-player", ""},
    {StubTarget::Windows, "windows", "vorlenta-player.exe", "build-win32"},
    {StubTarget::WindowsX64, "windows-x64", "vorlenta-player.exe", "build-win64"},
};

const TargetNames& NamesOf(StubTarget target) {
    for (const auto& names : Targets) {
        if (names.target == target) return names;
    }
    throw Failure("a stub target without names");
}

}  // namespace

std::optional<StubTarget> ParseStubTarget(std::string_view name) {
    for (const auto& names : Targets) {
        if (names.name == name) return names.target;
    }
    return std::nullopt;
}

std::vector<std::filesystem::path> StubCandidates(StubTarget target,
                                                  const std::filesystem::path& toolFolder) {
    // Only builds paths and does not look at the disk. For `windows` and the tool folder
    // /opt/v/bin, the second path is /opt/v/bin/../build-win32/vorlenta-player.exe.
    const TargetNames& names = NamesOf(target);
    return {
        toolFolder / ".." / "share" / "vorlenta" / "stubs" / names.name / names.stubName,
        names.buildFolder.empty() ? toolFolder / names.stubName
                                  : toolFolder / ".." / names.buildFolder / names.stubName,
    };
}

std::filesystem::path FindStub(StubTarget target, const std::filesystem::path& toolFolder) {
    std::string lookedIn;
    for (const auto& candidate : StubCandidates(target, toolFolder)) {
        std::error_code error;
        // With the error code, a path that is missing or cannot be examined counts as not found
        // instead of throwing, and the next one is tried.
        if (std::filesystem::is_regular_file(candidate, error)) return candidate.lexically_normal();
        lookedIn += (lookedIn.empty() ? "" : ", ") + candidate.lexically_normal().string();
    }
    throw Failure("no stub for the target " + std::string(NamesOf(target).name) + ": none of " +
                  lookedIn + " exists (build it, or name one with --stub)");
}

}  // namespace vorlenta::pack
