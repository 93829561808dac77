/*
 * Holds one identity's saves in memory and mirrors them to a file. The constructor loads the file
 * once; after that each change edits entries_ first, has Write() put the whole map on disk, and
 * undoes the edit if that throws. size_ moves only after a successful write, so between calls it
 * matches entries_.
 */
#include "movie/saves_store.hpp"

#include <utility>
#include <vector>

#include "movie/file_error.hpp"
#include "movie/file_presence.hpp"
#include "movie/input_file.hpp"
#include "movie/own_folder.hpp"
#include "movie/random_name.hpp"
#include "movie/replacement_file.hpp"

namespace vorlenta {

NativePath SavesFileName(const NativePath& baseName) {
    return AsciiPath("Nabrix_") + baseName + AsciiPath(".saves");
}

SavesStore::SavesStore(NativePath file, std::uint64_t cap) : file_(std::move(file)), cap_(cap) {
    if (!FileExists(file_)) return;
    std::optional<SavedEntries> entries;
    {
        // The braces end the input's life before the rename below is tried.
        InputFile input(file_);
        // Never more than the cap lets be written: a larger file is not read into memory.
        if (input.Size() <= cap_) {
            std::vector<std::byte> bytes(static_cast<std::size_t>(input.Size()));
            input.ReadAt(0, bytes);
            entries = DecodeSaves(bytes);
        }
    }
    if (entries) {
        entries_ = std::move(*entries);
        for (const auto& [key, value] : entries_) size_ += SavedEntrySize(key, value);
        return;
    }
    // A failed rename is tried again under a new random suffix; after 16 failures the constructor
    // throws.
    for (int attempt = 0; attempt < 16; ++attempt) {
        NativePath aside = file_ + AsciiPath(".damaged-") + RandomHexDigits(8);
        if (RenameWithoutReplacing(file_, aside)) {
            setAside_ = std::move(aside);
            return;
        }
    }
    ThrowFileError("set aside the damaged", file_, "it cannot be renamed");
}

bool SavesStore::Set(const std::string& key, const std::string& value) {
    const auto found = entries_.find(key);
    const std::uint64_t before = found != entries_.end() ? SavedEntrySize(key, found->second) : 0;
    // The replaced value is taken off first, so an entry is not counted twice: with 90 of 100
    // bytes used, growing an entry from 30 to 35 gives 95 and fits.
    const std::uint64_t size = size_ - before + SavedEntrySize(key, value);
    if (size > cap_) return false;
    // Stays empty for a new key, which tells the rollback to erase the entry instead of restoring
    // it; a replaced empty string still counts as a value.
    std::optional<std::string> old;
    if (found != entries_.end()) {
        old = std::exchange(found->second, value);
    } else {
        entries_.emplace(key, value);
    }
    try {
        Write();
    } catch (...) {
        if (old) {
            entries_[key] = std::move(*old);
        } else {
            entries_.erase(key);
        }
        throw;
    }
    size_ = size;
    return true;
}

void SavesStore::Remove(std::string_view key) {
    const auto found = entries_.find(key);
    if (found == entries_.end()) return;
    // The extracted node keeps key and value alive, both for putting them back and for the size
    // taken off at the end.
    auto node = entries_.extract(found);
    try {
        Write();
    } catch (...) {
        entries_.insert(std::move(node));
        throw;
    }
    size_ -= SavedEntrySize(node.key(), node.mapped());
}

void SavesStore::Clear() {
    if (entries_.empty()) return;
    SavedEntries kept = std::exchange(entries_, {});
    try {
        Write();
    } catch (...) {
        entries_ = std::move(kept);
        throw;
    }
    size_ = SavesFileFraming;
}

void SavesStore::Write() const {
    MakeOwnFolder(ParentPath(file_));
    ReplacementFile file(file_, FileAccess::OwnerOnly);
    file.Write(EncodeSaves(entries_));
    file.CommitDurably();
}

}  // namespace vorlenta
