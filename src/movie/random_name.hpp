#pragma once

#include <cstddef>
#include <filesystem>

namespace vorlenta {

// `count` random hexadecimal digits, for names that two writers must never share: process ids are
// reused too soon to be unique.
std::filesystem::path::string_type RandomHexDigits(std::size_t count);

}  // namespace vorlenta
