#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace vorlenta {

// The Authenticode signature of a Windows program: the certificate table its PE header names in
// data directory entry 4 (IMAGE_DIRECTORY_ENTRY_SECURITY), whose "address" is a file offset.
// Signing tools append the table to the end of the file.
struct CertificateTable {
    std::uint64_t offset = 0;  // where the table starts in the file
    std::uint64_t size = 0;
    // Where the header holds the table's offset and size (8 bytes), and the image's CheckSum
    // (4 bytes), which a signing tool sets over the signed file. An unsigned program may leave
    // both zero.
    std::uint64_t directoryEntryOffset = 0;
    std::uint64_t checkSumOffset = 0;

    std::uint64_t End() const { return offset + size; }
    friend bool operator==(const CertificateTable&, const CertificateTable&) = default;
};

// The security entry of a PE file's header as it stands, whatever it names: where the header holds
// it and the CheckSum, and the table's offset and size (both zero in a program never signed).
struct SecurityEntry {
    std::uint64_t directoryEntryOffset = 0;
    std::uint64_t checkSumOffset = 0;
    std::uint32_t tableOffset = 0;
    std::uint32_t tableSize = 0;

    bool NamesATable() const { return tableOffset != 0 || tableSize != 0; }
};

// The certificate table of a PE file. nullopt when the file is no PE file, is not signed, or its
// header is damaged or names a table that does not lie inside the file behind the header: a
// malformed header is taken as no signature, never read past.
std::optional<CertificateTable> FindCertificateTable(std::span<const std::byte> file);

class InputFile;

// The same, reading an open file.
std::optional<CertificateTable> FindCertificateTable(InputFile& file);

// The security entry of a PE file; nullopt when the file is no PE file or its header is damaged.
std::optional<SecurityEntry> FindSecurityEntry(InputFile& file);

// For a file that starts as a PE file does ("MZ"): where the header bytes that the readers of a
// signature look at end, the DOS header and the PE header it names up to the security entry.
// nullopt for any other file.
std::optional<std::uint64_t> SignatureHeaderEnd(InputFile& file);

// Where a file's own bytes end: where the certificate table starts when one ends the file, less
// the zero bytes (at most 7) a signing tool put before it to align it to 8 bytes; otherwise the
// file's size. Only the movie's trailer is looked for there: the zero bytes cannot be told from
// a stub's own, so they are no guide to where a bare stub ends.
std::uint64_t EndBeforeSignature(std::span<const std::byte> file);
std::uint64_t EndBeforeSignature(InputFile& file);

}  // namespace vorlenta
