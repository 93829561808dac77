#pragma once

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace vorlenta::pack {

// The platforms a player file can be made for, by the names `build --target` takes.
enum class StubTarget { Linux, Windows, WindowsX64 };

std::optional<StubTarget> ParseStubTarget(std::string_view name);

// Where the stub for `target` is looked for, in this order: the installed tree beside the tool
// (PREFIX/bin/vorlenta-pack finds PREFIX/share/vorlenta/stubs/TARGET/), then the build tree
// (build/vorlenta-pack finds build/, build-win32/ and build-win64/ beside it).
std::vector<std::filesystem::path> StubCandidates(StubTarget target,
                                                  const std::filesystem::path& toolFolder);

// The first candidate that exists. Throws Failure naming the places looked in.
std::filesystem::path FindStub(StubTarget target, const std::filesystem::path& toolFolder);

}  // namespace vorlenta::pack
