#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace vorlenta {

// The page's files as resources/web/make_page_bundle.py packs them into one block of bytes: a
// table of paths and sizes, then each file's bytes, zlib-compressed or as they are. The bytes stay
// where they are (a program's resource, say) and a file is inflated only when it is asked for.
class PageBundle {
public:
    // Reads the table; throws Failure when the bundle is damaged: a table or a file
    // that runs past the end, an unknown storage method, a path named twice.
    explicit PageBundle(std::span<const std::byte> bytes);

    // The file at `path` ("/index.html"), inflated; none when the bundle has no such file.
    // Throws Failure when its stored bytes do not inflate to its size.
    std::optional<std::vector<std::byte>> Find(std::string_view path) const;

    // The paths of the files, in the bundle's order.
    std::vector<std::string_view> Paths() const;

private:
    struct Entry {
        std::string_view path;
        std::uint32_t size;
        std::span<const std::byte> stored;
        bool compressed;
    };

    std::vector<Entry> entries_;
};

}  // namespace vorlenta
