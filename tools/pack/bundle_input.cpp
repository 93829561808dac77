/*
 * Turns a bundle folder, a .ruf archive or a plain content folder with its movie into one checked
 * BundleInput. Each route gathers a description and a list of ContentFile entries, sorts and
 * checks the list, and makes sure the movie is in it. The content is not loaded on the way: each
 * entry carries a closure that reads its bytes when called, from disk or from the archive it keeps
 * alive. Faults leave as exceptions, so a BundleInput that is returned has passed both checks.
 */
#include "bundle_input.hpp"

#include <algorithm>
#include <memory>

#include "movie/bundle_entry_name.hpp"
#include "movie/bundle_listing.hpp"
#include "movie/carried_bundle.hpp"
#include "movie/failure.hpp"
#include "movie/file_error.hpp"
#include "movie/input_file.hpp"
#include "movie/zip_archive.hpp"

namespace vorlenta::pack {
namespace {

// A description is a few lines; a larger file is no description.
constexpr std::uint64_t LargestDescription = 1 << 20;

// Holds the whole file in memory at once, so a caller that needs a limit tests the size first, as
// ReadDescriptionFile does.
std::vector<std::byte> ReadWholeFile(const std::filesystem::path& path) {
    InputFile file(path);
    std::vector<std::byte> bytes(static_cast<std::size_t>(file.Size()));
    file.ReadAt(0, bytes);
    return bytes;
}

std::string AsText(const std::vector<std::byte>& bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// Looks at the entry itself through symlink_status, so a link of that name counts as present but
// fails the regular-file test instead of being followed.
std::string ReadDescriptionFile(const std::filesystem::path& path) {
    std::error_code unknown;
    const auto status = std::filesystem::symlink_status(path, unknown);
    if (!std::filesystem::exists(status)) throw BundleError("it has no ruffle-bundle.toml");
    if (!std::filesystem::is_regular_file(status)) {
        throw BundleError("its ruffle-bundle.toml is not a regular file");
    }
    // Tested before the read, so an oversized file is never loaded; exactly 1048576 bytes still
    // passes.
    if (std::filesystem::file_size(path) > LargestDescription) {
        throw BundleError("its ruffle-bundle.toml is larger than 1 MiB");
    }
    return AsText(ReadWholeFile(path));
}

std::vector<ContentFile> ReadFolder(const std::filesystem::path& folder) {
    std::vector<ContentFile> files;
    std::error_code unknown;
    // A bundle without a content folder gives an empty list here, and CheckMovieIsThere refuses it
    // at the latest.
    if (!std::filesystem::is_directory(std::filesystem::symlink_status(folder, unknown))) {
        return files;
    }
    for (auto entry = std::filesystem::recursive_directory_iterator(folder);
         entry != std::filesystem::recursive_directory_iterator(); ++entry) {
        // Lexically: the path of a link is its own, not where it leads.
        const std::string name = entry->path().lexically_relative(folder).generic_string();
        // A link to a folder is seen as a link and refused below, not skipped as a folder. The
        // iterator does not descend into linked folders by default either.
        const auto status = entry->symlink_status();
        if (std::filesystem::is_directory(status)) continue;
        if (std::filesystem::is_symlink(status)) {
            throw BundleError("the entry " + name + " is a link, and a bundle carries only files");
        }
        if (!std::filesystem::is_regular_file(status)) {
            throw BundleError("the entry " + name + " is not a regular file");
        }
        // Tested before the push: with LargestEntryCount files held, the next regular file is the
        // one too many.
        if (files.size() == LargestEntryCount) {
            throw BundleError("it holds more than the 65536 files a bundle may hold");
        }
        // The closure takes its own copy of the path, because `entry` moves on with the loop.
        const std::filesystem::path path = entry->path();
        files.push_back({name, entry->file_size(), path, [path] { return ReadWholeFile(path); }});
    }
    return files;
}

// Files arrive in directory or archive order; sorting first gives CheckBundleListing and the
// packer one fixed order. It goes by bytes, so "B.swf" comes before "a.swf".
void SortAndCheck(std::vector<ContentFile>& files) {
    std::sort(files.begin(), files.end(),
              [](const ContentFile& a, const ContentFile& b) { return a.name < b.name; });
    std::vector<BundleEntry> listing;
    listing.reserve(files.size());
    for (const ContentFile& file : files) listing.push_back({file.name, file.size});
    CheckBundleListing(listing);
}

// Names must match byte for byte, case included. BundleInput::Movie depends on this check having
// passed.
void CheckMovieIsThere(const BundleInput& input) {
    const auto& name = input.parsed.movieName;
    if (std::none_of(input.files.begin(), input.files.end(),
                     [&](const ContentFile& file) { return file.name == name; })) {
        throw BundleError("its bundle.url names content/" + name +
                          ", which the bundle does not hold");
    }
}

BundleInput ReadBundleFolder(const std::filesystem::path& folder) {
    std::error_code unknown;
    // A link of that name counts as present here, so ReadDescriptionFile gets to report it as not
    // a regular file.
    if (!std::filesystem::exists(
            std::filesystem::symlink_status(folder / DescriptionName, unknown))) {
        // A folder that holds the bundle's folder, as an unpacked archive often is.
        for (const auto& entry : std::filesystem::directory_iterator(folder, unknown)) {
            // This search only improves the error message and looks one level down. When it finds
            // nothing, ReadDescriptionFile below reports the missing description.
            if (std::filesystem::is_regular_file(entry.path() / DescriptionName, unknown)) {
                throw BundleError("it has no ruffle-bundle.toml, but its folder " +
                                  DisplayPath(entry.path().filename().native()) +
                                  " has one: give that folder as the bundle");
            }
        }
    }
    BundleInput input;
    input.description = ReadDescriptionFile(folder / DescriptionName);
    input.parsed = ParseBundleDescription(input.description);
    input.files = ReadFolder(folder / "content");
    SortAndCheck(input.files);
    CheckMovieIsThere(input);
    return input;
}

BundleInput ReadBundleArchive(const std::filesystem::path& archive) {
    auto file = std::make_shared<InputFile>(archive);
    auto zip = std::make_shared<ZipArchive>(std::make_unique<FileSlice>(*file, 0, file->Size()));
    const ZipArchive::File* description = zip->Find(DescriptionName);
    if (!description) {
        // Zipping the bundle's folder rather than what it holds puts everything one folder down.
        for (const ZipArchive::File& entry : zip->Files()) {
            // "game/ruffle-bundle.toml" splits at slash 4 and matches; "a/b/ruffle-bundle.toml"
            // leaves "b/ruffle-bundle.toml" and does not, so only one extra level is recognised.
            const std::size_t slash = entry.name.find('/');
            if (slash != std::string::npos && entry.name.substr(slash + 1) == DescriptionName) {
                throw BundleError("it has no ruffle-bundle.toml at its top, only " + entry.name +
                                  ": zip what the bundle's folder holds, not the folder");
            }
        }
        throw BundleError("it has no ruffle-bundle.toml");
    }
    if (description->size > LargestDescription) {
        throw BundleError("its ruffle-bundle.toml is larger than 1 MiB");
    }
    BundleInput input;
    input.description = AsText(zip->Read(*description));
    input.parsed = ParseBundleDescription(input.description);
    for (const ZipArchive::File& entry : zip->Files()) {
        if (!entry.name.starts_with(ContentFolder)) continue;
        // Cutting the prefix gives names relative to content/, the form ReadFolder gives. The
        // closure shares ownership of `file` and `zip`, which keeps both alive after this function
        // returns; its reference to `entry` leans on that.
        input.files.push_back(
            {entry.name.substr(ContentFolder.size()), entry.size, {}, [file, zip, &entry] {
                 return zip->Read(entry);
             }});
    }
    SortAndCheck(input.files);
    CheckMovieIsThere(input);
    return input;
}

}  // namespace

// Dereferences the search result directly, so an entry named parsed.movieName must exist;
// ReadBundle and ReadContentFolder make sure of it. The reference lasts until `files` is changed.
const ContentFile& BundleInput::Movie() const {
    return *std::find_if(files.begin(), files.end(),
                         [&](const ContentFile& file) { return file.name == parsed.movieName; });
}

BundleInput ReadBundle(const std::filesystem::path& bundle) {
    std::error_code unknown;
    // status follows links, so a link to a bundle folder is read as a folder. Anything else, a
    // path that does not exist included, goes to the archive reader.
    if (std::filesystem::is_directory(std::filesystem::status(bundle, unknown))) {
        return ReadBundleFolder(bundle);
    }
    return ReadBundleArchive(bundle);
}

BundleInput ReadContentFolder(const std::filesystem::path& content,
                              const std::filesystem::path& movie) {
    std::error_code unknown;
    if (!std::filesystem::is_directory(std::filesystem::status(content, unknown))) {
        throw Failure("cannot read " + DisplayPath(content) + ": it is not a folder");
    }
    BundleInput input;
    input.files = ReadFolder(content);
    // Both paths are resolved first, so that links and ".." cannot make a movie inside the folder
    // look as if it lay outside.
    const auto root = std::filesystem::weakly_canonical(content);
    const auto moviePath = std::filesystem::weakly_canonical(movie);
    const auto inside = std::filesystem::relative(moviePath, root);
    // For the root /a/content, /a/content/m/x.swf gives "m/x.swf", and /a/x.swf gives "../x.swf",
    // which is outside. An empty result means no relative path exists, and counts as outside too.
    if (!inside.empty() && *inside.begin() != "..") {
        input.parsed.movieName = inside.generic_string();
    } else {
        input.parsed.movieName = moviePath.filename().generic_string();
        // Folded names are compared, so names that differ in bytes but fold alike clash as well.
        const std::string folded = FoldedEntryName(input.parsed.movieName);
        for (const ContentFile& file : input.files) {
            if (FoldedEntryName(file.name) == folded) {
                throw BundleError("the entry " + file.name + " has the name of the movie " +
                                  DisplayPath(movie) + ", which goes beside it");
            }
        }
        input.files.push_back({input.parsed.movieName, InputFile(movie).Size(), movie,
                               [movie] { return ReadWholeFile(movie); }});
    }
    SortAndCheck(input.files);
    CheckMovieIsThere(input);
    // Needs movieName settled above: "levels/castle.v2.swf" gives "castle.v2". The description is
    // generated last because it is made from both names.
    input.parsed.name = std::filesystem::path(input.parsed.movieName).stem().generic_string();
    input.description = DescribeContent(input.parsed.name, input.parsed.movieName);
    return input;
}

}  // namespace vorlenta::pack
