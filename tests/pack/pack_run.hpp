#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vorlenta::test {

struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

std::string ReadText(const std::filesystem::path& path);

// Runs vorlenta-pack (or `tool`) in `folder`, as `user` when one is given, keeping its output in
// `scratch`. A run that outlasts its deadline is killed, so a tool that waits for ever fails its
// test rather than hanging it.
Outcome RunPack(const std::filesystem::path& folder, const std::filesystem::path& scratch,
                const std::vector<std::string>& args,
                const std::filesystem::path& tool = VORLENTA_PACK,
                std::optional<uid_t> user = std::nullopt);

}  // namespace vorlenta::test
