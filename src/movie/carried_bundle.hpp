#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "movie/bundle_listing.hpp"
#include "movie/content_source.hpp"
#include "movie/movie_trailer.hpp"
#include "movie/zip_archive.hpp"

namespace vorlenta {

class InputFile;

// The bundle a player file carries: its content zip, and its movie where the player file has
// always kept it, which the zip does not hold a second time. Reads from the player file as it is
// asked; a damaged file is the player file's damaged-file error.
class CarriedBundle final : public ContentSource {
public:
    // Throws the damaged-file error when the zip or its listing is refused.
    CarriedBundle(std::unique_ptr<InputFile> file, std::uint64_t offset, std::uint64_t length,
                  MovieLocation movie, std::string movieName);
    ~CarriedBundle() override;

    // The file at `path`, or at a name that differs from it only in case.
    std::optional<std::vector<std::byte>> Read(std::string_view path) const override;

    // Every file of the content, the movie among them, in the order of their names' bytes.
    const std::vector<BundleEntry>& Entries() const { return entries_; }

    // The ruffle-bundle.toml the maker gave, byte for byte.
    std::vector<std::byte> ReadDescription() const;

private:
    // The bundle's own name for the file `path` asks for, if it holds one.
    std::optional<std::string_view> NameOf(std::string_view path) const;
    [[noreturn]] void ThrowDamaged(const BundleError& error) const;

    std::unique_ptr<InputFile> file_;
    std::unique_ptr<ZipArchive> zip_;
    MovieLocation movie_;
    std::string movieName_;
    std::vector<BundleEntry> entries_;
};

// Where a bundle keeps its content, and the description of it beside.
inline constexpr std::string_view ContentFolder = "content/";
inline constexpr std::string_view DescriptionName = "ruffle-bundle.toml";

}  // namespace vorlenta
