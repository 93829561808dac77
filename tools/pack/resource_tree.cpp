/*
 * Turns the resource section of a Windows program into a flat list of resources, and such a list
 * back into section bytes. Reading descends from the root directory through types and names to
 * languages, checks each offset against the section before using it, and copies the data out.
 * Writing sorts the list into nested maps and sizes the directories first, so that offsets are
 * known before entries are filled in; names and data are then appended and their places patched
 * in. Directory, entry and name offsets count from the section's start, but a data entry holds an
 * rva, so both directions need the section's own.
 */
#include "resource_tree.hpp"

#include <algorithm>
#include <map>

#include "byte_fields.hpp"
#include "movie/failure.hpp"

namespace vorlenta::pack {
namespace {

// In an entry's first field this bit marks the offset of a name instead of a number; in its
// second, the offset of a further directory instead of a data entry. The other 31 bits are the
// offset.
constexpr std::uint32_t HighBit = 0x80000000;
constexpr std::size_t DirectorySize = 16;
constexpr std::size_t EntrySize = 8;
constexpr std::size_t DataEntrySize = 16;
constexpr std::size_t Levels = 3;

// Good for one read: the counters run over the whole walk without a reset, and Read moves the list
// out. The section and the owner are held by reference and must outlive the reader.
class TreeReader {
public:
    TreeReader(const ResourceSection& section, const std::string& owner)
        : section_(section), owner_(owner) {}

    std::vector<Resource> Read() {
        Walk(0, 0, {});
        return std::move(found_);
    }

private:
    [[noreturn]] void Damage(const std::string& problem) const {
        throw Failure(owner_ + " has damaged resources: " + problem);
    }

    // Subtracts instead of adding, so a huge `size` cannot wrap round. In 100 bytes, 4 bytes at 96
    // fit and 5 do not; an `at` of 101 fails before the subtraction could go below zero.
    bool Fits(std::uint64_t at, std::uint64_t size) const {
        return at <= section_.contents.size() && size <= section_.contents.size() - at;
    }

    ResourceName NameAt(std::uint32_t field) const {
        if ((field & HighBit) == 0) {
            if (field > 0xFFFF) Damage("an entry's number is out of range");
            return {{}, static_cast<std::uint16_t>(field)};
        }
        const std::uint32_t at = field & ~HighBit;
        if (!Fits(at, 2)) Damage("an entry's name lies outside the section");
        const std::uint16_t length = Get16(section_.contents, at);
        // The length counts UTF-16 units, not bytes, and no zero ends the name. An empty name is
        // refused because ResourceName takes empty text to mean a number.
        if (length == 0 || !Fits(at + 2, std::uint64_t{length} * 2)) {
            Damage("an entry's name lies outside the section");
        }
        std::u16string text;
        for (std::size_t i = 0; i < length; ++i) {
            text += static_cast<char16_t>(Get16(section_.contents, at + 2 + 2 * i));
        }
        return {text, 0};
    }

    // `level` is 0 for types, 1 for names and 2 for languages, and `path` holds one name for each
    // level above. The limit on depth also ends the recursion when a directory points back to
    // itself.
    void Walk(std::uint32_t at, std::size_t level, std::vector<ResourceName> path) {
        if (!Fits(at, DirectorySize)) Damage("a directory lies outside the section");
        // Named entries are counted at 12 and numbered ones at 14. They lie in one run, so a
        // single loop takes both.
        const std::size_t count =
            std::size_t{Get16(section_.contents, at + 12)} + Get16(section_.contents, at + 14);
        // Directories that share subdirectories could be walked far more often than they lie in
        // the section.
        entries_ += count;
        // The sum runs over the whole walk and is checked before the entries are followed. A
        // section of 800 bytes has room for at most 100 entries, so a walk that counts 101 stops
        // here.
        if (entries_ > section_.contents.size() / EntrySize) {
            Damage("its directories name more than the section holds");
        }
        if (!Fits(at + DirectorySize, count * EntrySize)) {
            Damage("a directory's entries lie outside the section");
        }
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t entry = at + DirectorySize + i * EntrySize;
            const ResourceName name = NameAt(Get32(section_.contents, entry));
            const std::uint32_t target = Get32(section_.contents, entry + 4);
            if ((target & HighBit) != 0) {
                if (level + 1 == Levels) Damage("the directory is deeper than three levels");
                // Copied, since the entries after this one still need the path as it was.
                auto deeper = path;
                deeper.push_back(name);
                Walk(target & ~HighBit, level + 1, std::move(deeper));
                continue;
            }
            // Data may hang only from the third level, so `path` has exactly two names when Add
            // reads them.
            if (level + 1 != Levels) Damage("a resource has no language");
            if (!name.IsNumber()) Damage("a language is named, not numbered");
            Add(path, name.number, target);
        }
    }

    void Add(const std::vector<ResourceName>& path, std::uint16_t language, std::uint32_t entry) {
        if (!Fits(entry, DataEntrySize)) Damage("a data entry lies outside the section");
        const std::uint32_t rva = Get32(section_.contents, entry);
        const std::uint32_t size = Get32(section_.contents, entry + 4);
        // The order matters: for data placed before the section the unsigned subtraction would
        // wrap. With the section at 0x5000, an rva of 0x5120 is offset 0x120 in the contents.
        if (rva < section_.rva || !Fits(rva - section_.rva, size)) {
            Damage("a resource's data lies outside the section");
        }
        // Entries that share data, or directories that share entries, could make far more than
        // the section holds.
        total_ += size;
        // Runs before the resource is stored, so 65535 are accepted and one more is refused, even
        // if its data is empty.
        if (total_ > section_.contents.size() || found_.size() == 0xFFFF) {
            Damage("its entries name more than the section holds");
        }
        const auto data = section_.contents.subspan(rva - section_.rva, size);
        found_.push_back({path[0], path[1], language, {data.begin(), data.end()}});
    }

    const ResourceSection& section_;
    const std::string& owner_;
    std::vector<Resource> found_;
    std::uint64_t total_ = 0;
    std::size_t entries_ = 0;
};

using Languages = std::map<std::uint16_t, const std::vector<std::byte>*>;
using Names = std::map<ResourceName, Languages>;
using Types = std::map<ResourceName, Names>;

// Builds the section in one buffer: directories, data entries, names, data. One resource with a
// numbered type and name needs three directories of 16 + 8 bytes, so its data entry lies at 72 and
// its data at 88.
class TreeWriter {
public:
    explicit TreeWriter(const Types& types) : types_(types) {}

    std::vector<std::byte> Write(std::uint32_t rva) {
        PlanDirectories();
        const std::size_t dataEntries = out_.size();
        out_.resize(dataEntries + leaves_ * DataEntrySize);
        WriteDirectories(dataEntries);
        // Names follow the data entries, whose end is fixed by now. Each gets its length in units
        // and then its text, and the offset goes into the first field of the entry that waited for
        // it.
        for (const auto& [name, where] : names_) {
            Put32(out_, where, HighBit | static_cast<std::uint32_t>(out_.size()));
            const std::size_t at = out_.size();
            out_.resize(at + 2 + 2 * name.size());
            Put16(out_, at, static_cast<std::uint32_t>(name.size()));
            for (std::size_t i = 0; i < name.size(); ++i) Put16(out_, at + 2 + 2 * i, name[i]);
        }
        // Walks the maps in the same order as WriteDirectories, which keeps each data entry in
        // step with the language entry that points to it.
        std::size_t entry = dataEntries;
        for (const auto& [type, names] : types_) {
            for (const auto& [name, languages] : names) {
                for (const auto& [language, data] : languages) {
                    // Pads before the address is taken, since a name or the previous resource can
                    // end off the boundary.
                    PadTo(out_, 8);
                    Put32(out_, entry, rva + static_cast<std::uint32_t>(out_.size()));
                    Put32(out_, entry + 4, static_cast<std::uint32_t>(data->size()));
                    out_.insert(out_.end(), data->begin(), data->end());
                    entry += DataEntrySize;
                }
            }
        }
        return std::move(out_);
    }

private:
    // Every directory, breadth first: the types, then each type's names, then each name's
    // languages.
    void PlanDirectories() {
        std::size_t size = DirectorySize + types_.size() * EntrySize;
        for (const auto& [type, names] : types_) {
            size += DirectorySize + names.size() * EntrySize;
            for (const auto& [name, languages] : names) {
                size += DirectorySize + languages.size() * EntrySize;
                leaves_ += languages.size();
            }
        }
        // The resize fills with zeros, and header fields that nothing writes later stay zero.
        out_.resize(size);
    }

    // Fills the directory at `at` with `count` entries and gives where its entries start.
    std::size_t Directory(std::size_t at, std::size_t named, std::size_t count) {
        // The two counts only hold if named entries come first, which the maps ensure through the
        // ordering of ResourceName.
        Put16(out_, at + 12, static_cast<std::uint32_t>(named));
        Put16(out_, at + 14, static_cast<std::uint32_t>(count - named));
        return at + DirectorySize;
    }

    void Entry(std::size_t at, const ResourceName& name, std::uint32_t target) {
        if (name.IsNumber()) {
            Put32(out_, at, name.number);
        } else {
            names_.emplace_back(name.text, at);  // filled in once the names' place is known
        }
        Put32(out_, at + 4, target);
    }

    // For maps keyed by ResourceName. Languages are plain numbers, so their directories pass 0
    // instead.
    template <class Map>
    static std::size_t NamedIn(const Map& map) {
        return static_cast<std::size_t>(std::count_if(
            map.begin(), map.end(), [](const auto& item) { return !item.first.IsNumber(); }));
    }

    // Keeps a running offset for each level, because directories of one level lie together while
    // the loops go depth first. With two types of one name each, the root takes 32 bytes, the name
    // directories start at 32 and 56, and the language directories at 80.
    void WriteDirectories(std::size_t dataEntries) {
        std::size_t next = DirectorySize + types_.size() * EntrySize;
        std::size_t typeEntry = Directory(0, NamedIn(types_), types_.size());
        std::size_t nameDirectory = next;
        for (const auto& [type, names] : types_) {
            next += DirectorySize + names.size() * EntrySize;
        }
        std::size_t languageDirectory = next;
        std::size_t leaf = dataEntries;
        for (const auto& [type, names] : types_) {
            Entry(typeEntry, type, HighBit | static_cast<std::uint32_t>(nameDirectory));
            typeEntry += EntrySize;
            std::size_t nameEntry = Directory(nameDirectory, NamedIn(names), names.size());
            nameDirectory += DirectorySize + names.size() * EntrySize;
            for (const auto& [name, languages] : names) {
                Entry(nameEntry, name, HighBit | static_cast<std::uint32_t>(languageDirectory));
                nameEntry += EntrySize;
                std::size_t languageEntry = Directory(languageDirectory, 0, languages.size());
                languageDirectory += DirectorySize + languages.size() * EntrySize;
                for (const auto& [language, data] : languages) {
                    Entry(languageEntry, {{}, language}, static_cast<std::uint32_t>(leaf));
                    languageEntry += EntrySize;
                    leaf += DataEntrySize;
                }
            }
        }
    }

    const Types& types_;
    std::vector<std::byte> out_;
    std::size_t leaves_ = 0;
    // Texts still to be placed, each with the offset of the entry that needs it.
    std::vector<std::pair<std::u16string, std::size_t>> names_;
};

}  // namespace

std::vector<Resource> ReadResourceTree(const ResourceSection& section, const std::string& owner) {
    return TreeReader(section, owner).Read();
}

// The maps point into `resources`, which is held by value and so outlives the writing. If two
// resources share type, name and language, the later one replaces the earlier. An empty list gives
// a bare root directory of 16 bytes.
std::vector<std::byte> WriteResourceTree(std::vector<Resource> resources, std::uint32_t rva) {
    Types types;
    for (const Resource& resource : resources) {
        types[resource.type][resource.name][resource.language] = &resource.data;
    }
    return TreeWriter(types).Write(rva);
}

}  // namespace vorlenta::pack
