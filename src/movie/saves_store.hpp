#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "movie/native_path.hpp"
#include "movie/saves_file.hpp"

namespace vorlenta {

// What one identity's saves may take, file and all, as Flash's own local storage setting allowed
// at most: a movie cannot fill the disk.
inline constexpr std::uint64_t SavesCapBytes = std::uint64_t{100} << 20;

// The saves file of the player files called `baseName` (MovieBaseName): "Nabrix_" + baseName +
// ".saves", a name fit for a file whatever the base name is, an empty one or a device's name
// ("CON") included.
NativePath SavesFileName(const NativePath& baseName);

// One identity's saves: the entries as the page holds them, written whole to their file at every
// change, under a fresh name renamed over the file, so that a kill at any moment leaves the old
// file or the new one. Two players of the same identity each write what they hold; the last
// change wins.
class SavesStore {
public:
    // Reads `file` when it is there. A file that does not read as saves (damaged, or larger than
    // the cap allows) is renamed aside, never deleted, and the store starts empty: SetAside()
    // names it. Throws Failure naming the file when it is there but cannot be read, or
    // cannot be set aside.
    explicit SavesStore(NativePath file, std::uint64_t cap = SavesCapBytes);

    const NativePath& File() const { return file_; }
    const SavedEntries& Entries() const { return entries_; }
    // What the entries take against the cap, the file's framing included.
    std::uint64_t Size() const { return size_; }
    std::uint64_t Cap() const { return cap_; }
    // Where a damaged file was renamed to as the store was read.
    const std::optional<NativePath>& SetAside() const { return setAside_; }

    // Each change is written before it returns; the folder is made when the first one is. False,
    // changing nothing, when an entry would take the store past its cap. Throws
    // Failure naming the file when it cannot be written; the store then holds what it
    // held before.
    bool Set(const std::string& key, const std::string& value);
    void Remove(std::string_view key);
    void Clear();

private:
    void Write() const;

    NativePath file_;
    std::uint64_t cap_;
    SavedEntries entries_;
    std::uint64_t size_ = SavesFileFraming;
    std::optional<NativePath> setAside_;
};

}  // namespace vorlenta
