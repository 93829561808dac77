/*
 * Serves a bundle's files out of one open player file: the movie from its own byte range, the rest
 * from a zip that is a slice of the same file. The constructor builds a single listing of both,
 * checks it and sorts it; a read finds the bundle's own spelling of the name there, then picks the
 * source by it. A BundleError from the zip or the listing leaves as the player file's damaged-file
 * error.
 */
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
        // The slice is built over the file that file_ owns. file_ is declared before zip_, so it
        // is set up first and destroyed last; keep that order.
        zip_ = std::make_unique<ZipArchive>(std::make_unique<FileSlice>(*file_, offset, length));
        // Listing the movie before the check makes a zip entry of the same name, in whatever case,
        // a refused duplicate.
        entries_.push_back({movieName_, movie_.length});
        for (const ZipArchive::File& entry : zip_->Files()) {
            if (entry.name.starts_with(ContentFolder)) {
                entries_.push_back({entry.name.substr(ContentFolder.size()), entry.size});
            }
        }
        CheckBundleListing(entries_);
        // NameOf's binary search relies on this order by bytes.
        std::sort(entries_.begin(), entries_.end(),
                  [](const BundleEntry& a, const BundleEntry& b) { return a.name < b.name; });
        // ReadDescription dereferences the result of the same lookup without a test, relying on
        // this refusal.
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

// A movie made for the projector on Windows names its files in any case, as Windows' file
// systems take them; no two names of a bundle fold alike, so a name in another case means one file.
std::optional<std::string_view> CarriedBundle::NameOf(std::string_view path) const {
    // The view returned points into entries_, not into `path`, so it lasts as long as this object.
    // Only a name without an exact match costs the folding of the entries.
    const auto exact = std::lower_bound(
        entries_.begin(), entries_.end(), path,
        [](const BundleEntry& entry, std::string_view name) { return entry.name < name; });
    if (exact != entries_.end() && exact->name == path) return exact->name;
    const std::string folded = FoldedEntryName(path);
    for (const BundleEntry& entry : entries_) {
        if (FoldedEntryName(entry.name) == folded) return entry.name;
    }
    return std::nullopt;
}

std::optional<std::vector<std::byte>> CarriedBundle::Read(std::string_view asked) const {
    // A name that could not be listed ends here, so NameOf folds only valid UTF-8.
    if (EntryNameProblem(asked)) return std::nullopt;
    const std::optional<std::string_view> path = NameOf(asked);
    if (!path) return std::nullopt;
    if (*path == movieName_) {
        std::vector<std::byte> movie(movie_.length);
        file_->ReadAt(movie_.offset, movie);
        return movie;
    }
    const ZipArchive::File* entry = zip_->Find(std::string(ContentFolder) + std::string(*path));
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
