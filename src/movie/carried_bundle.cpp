#include "movie/carried_bundle.hpp"

#include <algorithm>

#include "movie/bundle_entry_name.hpp"
#include "movie/file_error.hpp"
#include "movie/input_file.hpp"

namespace vorlenta {

CarriedBundle::CarriedBundle(std::unique_ptr<InputFile> file, std::uint64_t offset,
                             std::uint64_t length, MovieLocation movie, std::string movieName)
    : file_(std::move(file)), movie_(movie), movieName_(std::move(movieName)) {
    try {
        zip_ = std::make_unique<ZipArchive>(std::make_unique<FileSlice>(*file_, offset, length));
        entries_.push_back({movieName_, movie_.length});
        for (const ZipArchive::File& entry : zip_->Files()) {
            if (entry.name.starts_with(ContentFolder)) {
                entries_.push_back({entry.name.substr(ContentFolder.size()), entry.size});
            }
        }
        CheckBundleListing(entries_);
        std::sort(entries_.begin(), entries_.end(),
                  [](const BundleEntry& a, const BundleEntry& b) { return a.name < b.name; });
        if (!zip_->Find(DescriptionName)) {
            throw BundleError("its bundle has no " + std::string(DescriptionName));
        }
    } catch (const BundleError& error) {
        ThrowDamaged(error);
    }
}

CarriedBundle::~CarriedBundle() = default;

void CarriedBundle::ThrowDamaged(const BundleError& error) const {
    ThrowDamagedPlayerFile(DisplayPath(file_->Path()), std::string("its bundle: ") + error.what());
}

std::optional<std::vector<std::byte>> CarriedBundle::Read(std::string_view path) const {
    if (EntryNameProblem(path)) return std::nullopt;
    if (path == movieName_) {
        std::vector<std::byte> movie(movie_.length);
        file_->ReadAt(movie_.offset, movie);
        return movie;
    }
    const ZipArchive::File* entry = zip_->Find(std::string(ContentFolder) + std::string(path));
    if (!entry) return std::nullopt;
    try {
        return zip_->Read(*entry);
    } catch (const BundleError& error) {
        ThrowDamaged(error);
    }
}

std::vector<std::byte> CarriedBundle::ReadDescription() const {
    try {
        return zip_->Read(*zip_->Find(DescriptionName));
    } catch (const BundleError& error) {
        ThrowDamaged(error);
    }
}

}  // namespace vorlenta
