/*
 * Decides whether a list of files can be unpacked together, throwing BundleError at the first
 * reason against it. Each name is first judged alone while the sizes are added up; then the folded
 * names are sorted, so that equal ones stand side by side and a parent folder can be found by
 * binary search. The original names are kept as views into the caller's entries, for the messages.
 */
#include "movie/bundle_listing.hpp"

#include <algorithm>
#include <vector>

#include "movie/bundle_entry_name.hpp"

namespace vorlenta {
namespace {

// Joined from pieces in one place: a Windows stub carries every refusal.
[[noreturn]] void Refuse(std::string_view name, std::initializer_list<std::string_view> pieces) {
    std::string message = "the entry \"";
    message += name;
    message += "\" ";
    for (const std::string_view piece : pieces) message += piece;
    throw BundleError(message);
}

}  // namespace

void CheckBundleListing(std::span<const BundleEntry> entries) {
    if (entries.size() > LargestEntryCount) {
        std::string message = "it holds ";
        message += std::to_string(entries.size());
        message += " files, more than the 65536 a bundle may hold";
        throw BundleError(message);
    }
    std::uint64_t total = 0;
    struct Folded {
        std::string folded;
        std::string_view name;
    };
    std::vector<Folded> folded;
    folded.reserve(entries.size());
    for (const BundleEntry& entry : entries) {
        if (auto problem = EntryNameProblem(entry.name))
            Refuse(entry.name, {"is refused: ", *problem});
        // Capping a size at one byte over the limit keeps the sum from wrapping round: the total
        // is at most 2 GiB before each addition, so it stays within 4 GiB and one byte, and even a
        // size of 2^64 - 1 is refused.
        total += std::min(entry.size, LargestContentSize + 1);
        if (total > LargestContentSize) {
            throw BundleError("its files come to more than the 2 GiB a bundle may hold");
        }
        folded.push_back({FoldedEntryName(entry.name), entry.name});
    }
    std::sort(folded.begin(), folded.end(),
              [](const Folded& a, const Folded& b) { return a.folded < b.folded; });
    for (std::size_t i = 1; i < folded.size(); ++i) {
        if (folded[i].folded == folded[i - 1].folded) {
            Refuse(folded[i].name, {"is named twice when case is folded (as \"", folded[i - 1].name,
                                    "\"), which Windows cannot extract"});
        }
    }
    // A file cannot also be a folder that holds another.
    for (const Folded& file : folded) {
        for (std::size_t slash = file.folded.find('/'); slash != std::string::npos;
             slash = file.folded.find('/', slash + 1)) {
            // For "a/b/c.swf" the folders looked up are "a" and "a/b". Both sides are folded, so a
            // file "A" clashes with it too.
            const std::string_view folder = std::string_view(file.folded).substr(0, slash);
            const auto found =
                std::lower_bound(folded.begin(), folded.end(), folder,
                                 [](const Folded& a, std::string_view b) { return a.folded < b; });
            if (found != folded.end() && found->folded == folder) {
                Refuse(found->name, {"is a file, and a folder of \"", file.name, "\""});
            }
        }
    }
}

}  // namespace vorlenta
