#include "pack_commands.hpp"

#include <algorithm>
#include <array>
#include <fstream>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "app/client_fit.hpp"
#include "bundle_input.hpp"
#include "engine_settings.hpp"
#include "movie/bundle_listing.hpp"
#include "movie/carried_icon.hpp"
#include "movie/certificate_table.hpp"
#include "movie/failure.hpp"
#include "movie/file_error.hpp"
#include "movie/input_file.hpp"
#include "movie/movie_trailer.hpp"
#include "movie/packed_settings.hpp"
#include "movie/player_file_content.hpp"
#include "movie/player_file_items.hpp"
#include "movie/random_name.hpp"
#include "movie/replacement_file.hpp"
#include "movie/stub_marker.hpp"
#include "movie/swf_header.hpp"
#include "movie/swf_signature.hpp"
#include "movie/window_fit.hpp"
#include "movie/zip_writer.hpp"
#include "movie_to_pack.hpp"
#include "pe_image.hpp"

namespace vorlenta::pack {
namespace {

// The player file's fields are 32-bit: the stub and the movie must each leave room for them.
constexpr std::uint64_t LargestPart = std::numeric_limits<std::uint32_t>::max() - 4;

[[noreturn]] void ThrowProblem(const std::filesystem::path& file, const std::string& problem) {
    throw Failure(DisplayPath(file) + " " + problem);
}

// A movie read out of a .ruf archive, checked as LocateMovieToPack checks a movie file.
void CheckMovie(std::span<const std::byte> movie, const std::string& name) {
    if (ReadSignature(movie.first(std::min<std::size_t>(movie.size(), 3))) == Signature::NotSwf) {
        throw Failure(name + " is not an SWF movie (its signature is not FWS, CWS or ZWS)");
    }
    ParseCompleteMovieHeader(
        [rest = movie](std::span<std::byte> buffer) mutable {
            const std::size_t length = std::min(buffer.size(), rest.size());
            std::copy_n(rest.begin(), length, buffer.begin());
            rest = rest.subspan(length);
            return length;
        },
        name);
}

// A span of the stub's header that build writes as zero bytes.
struct ClearedField {
    std::uint64_t offset;
    std::uint64_t size;
};

// Appending a movie breaks a signature, so a signed stub goes without one: its security entry and
// its CheckSum, which the signing tool set over the signature, are cleared, as in a program that
// was never signed. So is an entry naming a table that is not there: in the player file it could
// come to name one that ends the file and hides the movie. In the order they lie in.
std::vector<ClearedField> FieldsToClear(InputFile& stub) {
    const auto entry = FindSecurityEntry(stub);
    if (!entry || !entry->NamesATable()) return {};
    return {{entry->checkSumOffset, 4}, {entry->directoryEntryOffset, 8}};
}

// Reads the stub as build writes it, with the cleared fields zero.
void ReadStubAsWritten(InputFile& stub, const std::vector<ClearedField>& cleared,
                       std::uint64_t offset, std::span<std::byte> buffer) {
    stub.ReadAt(offset, buffer);
    for (const ClearedField& field : cleared) {
        const std::uint64_t from = std::max(field.offset, offset);
        const std::uint64_t to = std::min(field.offset + field.size, offset + buffer.size());
        if (from < to) {
            std::fill_n(buffer.begin() + static_cast<std::ptrdiff_t>(from - offset), to - from,
                        std::byte{0});
        }
    }
}

// Whether the first `size` bytes of the stub, as build writes them, hold the marker that every
// player stub carries: a marker that a cleared field would break is no marker.
bool CarriesStubMarker(InputFile& stub, std::uint64_t size,
                       const std::vector<ClearedField>& cleared) {
    const std::vector<std::byte> marker = StubMarker();
    // Each piece starts with the end of the one before, so that no marker is cut in two.
    constexpr std::size_t PieceSize = 1 << 20;
    std::vector<std::byte> piece(PieceSize + marker.size());
    std::size_t kept = 0;
    for (std::uint64_t offset = 0; offset < size;) {
        const auto length =
            static_cast<std::size_t>(std::min<std::uint64_t>(PieceSize, size - offset));
        ReadStubAsWritten(stub, cleared, offset, std::span(piece).subspan(kept, length));
        const auto end = piece.begin() + static_cast<std::ptrdiff_t>(kept + length);
        if (std::search(piece.begin(), end, marker.begin(), marker.end()) != end) return true;
        kept = std::min(kept + length, marker.size() - 1);
        std::copy(end - static_cast<std::ptrdiff_t>(kept), end, piece.begin());
        offset += length;
    }
    return false;
}

// The size of the stub proper: all of the file, or what comes before the movie it carries; and
// in either case without a certificate table at its end.
std::uint64_t StubSize(InputFile& stub, const std::optional<CertificateTable>& signature) {
    std::uint64_t stubSize = stub.Size();
    if (const auto carried = LocateEmbeddedMovie(stub)) {
        if (carried->offset < MovieLeader(0).size()) {
            ThrowProblem(stub.Path(),
                         "ends with a movie that starts " + std::to_string(carried->offset) +
                             " bytes into it, which leaves no room for the " +
                             std::to_string(MovieLeader(0).size()) + " bytes that lead a movie");
        }
        stubSize = carried->offset - MovieLeader(0).size();
        std::array<std::byte, 8> leader{};
        stub.ReadAt(stubSize, leader);
        if (stubSize > LargestPart || leader != MovieLeader(static_cast<std::uint32_t>(stubSize))) {
            ThrowProblem(stub.Path(),
                         "ends with a movie whose leading fields are damaged, so the stub cannot "
                         "be told from it");
        }
        // What the player file carries besides the movie goes with it.
        if (const auto area = LocateItemArea(stub, *carried)) stubSize = area->offset;
    }
    if (signature && signature->End() == stubSize) stubSize = signature->offset;
    return stubSize;
}

// A Windows stub's header is read from the player file made of it: all of it must lie in the stub
// proper, or the movie's bytes would be read as the rest, and could name a signature that hides
// the movie.
void CheckHeaderInsideStub(InputFile& stub, std::uint64_t stubSize) {
    const auto headerEnd = SignatureHeaderEnd(stub);
    if (headerEnd && *headerEnd > stubSize) {
        ThrowProblem(stub.Path(),
                     "is too short for the PE header it names: the player would read the header "
                     "from the movie, and find no movie");
    }
}

// Whether the stub proper's last bytes are the items' marker, which a player would take for items
// before a movie appended right after it.
bool EndsLikeItems(InputFile& stub, std::uint64_t stubSize) {
    std::array<std::byte, 4> end{};
    if (stubSize < end.size()) return false;
    stub.ReadAt(stubSize - end.size(), end);
    return std::equal(ItemsMarker.begin(), ItemsMarker.end(), end.begin(),
                      [](char c, std::byte b) { return static_cast<std::byte>(c) == b; });
}

// Copies the stub proper with the cleared fields zero, which lie inside it.
void CopyStub(InputFile& stub, std::uint64_t stubSize, const std::vector<ClearedField>& cleared,
              ReplacementFile& output) {
    std::uint64_t copied = 0;
    for (const ClearedField& field : cleared) {
        output.CopyFrom(stub, copied, field.offset - copied);
        output.Write(std::vector<std::byte>(field.size));
        copied = field.offset + field.size;
    }
    output.CopyFrom(stub, copied, stubSize - copied);
}

// Whether the file starts as a Windows program does ("MZ").
bool IsWindowsProgram(InputFile& file) {
    std::array<std::byte, 2> start{};
    if (file.Size() < start.size()) return false;
    file.ReadAt(0, start);
    return start == std::array{std::byte{'M'}, std::byte{'Z'}};
}

// Writes the stub proper, a Windows one with its resources made the movie's, and gives its size.
std::uint64_t WriteStub(InputFile& stub, std::uint64_t stubSize,
                        const std::vector<ClearedField>& cleared, const CheckedIdentity& identity,
                        const std::string& stubName, ReplacementFile& output) {
    if (!IsWindowsProgram(stub)) {
        CopyStub(stub, stubSize, cleared, output);
        return stubSize;
    }
    std::vector<std::byte> image(stubSize);
    ReadStubAsWritten(stub, cleared, 0, image);
    identity.ApplyTo(image, stubName);
    if (image.size() > LargestPart) ThrowProblem(stub.Path(), "is too large for a player file");
    output.Write(image);
    return image.size();
}

}  // namespace

void CheckOutputFile(const std::filesystem::path& output) {
    std::error_code unknown;
    auto status = std::filesystem::symlink_status(output, unknown);
    const bool link = std::filesystem::is_symlink(status);
    // Where a link leads is asked only to refuse a device, a pipe or a folder there: the link
    // itself is what gets replaced. The kernel follows it, with its own checks.
    if (link) status = std::filesystem::status(output, unknown);
    if (!std::filesystem::exists(status) || std::filesystem::is_regular_file(status)) return;
    const bool folder = std::filesystem::is_directory(status);
    const char* what = link ? (folder ? "it is a link to a folder"
                                      : "it is a link to something other than a regular file")
                            : (folder ? "it is a folder" : "it is not a regular file");
    throw Failure("cannot write " + DisplayPath(output) + ": " + what);
}

void BuildPlayerFile(const std::filesystem::path& stubPath, const std::filesystem::path& moviePath,
                     const std::filesystem::path& outputPath) {
    BuildPlayerFile(BuildRequest{stubPath, outputPath, moviePath, {}, {}, false, {}});
}

void BuildPlayerFile(const BuildRequest& request) {
    CheckOutputFile(request.output);
    std::optional<BundleInput> bundle;
    try {
        if (request.bundle) {
            bundle = ReadBundle(*request.bundle);
        } else if (request.content) {
            // The movie is checked as a movie first, and named as the user gave it.
            InputFile movie(*request.movie);
            LocateMovieToPack(movie);
            bundle = ReadContentFolder(*request.content, *request.movie);
        }
    } catch (const BundleError& error) {
        ThrowProblem(request.bundle ? *request.bundle : *request.content,
                     std::string("is refused: ") + error.what());
    }

    // The movie goes where the player has always found it: from its file, or out of the .ruf.
    // A movie file may be a projector or a player file: only the movie it carries is copied.
    std::optional<InputFile> movieFile;
    MovieLocation carried;
    std::vector<std::byte> movieBytes;
    const ContentFile* bundleMovie = bundle ? &bundle->Movie() : nullptr;
    if (!bundleMovie || !bundleMovie->path.empty()) {
        movieFile.emplace(bundleMovie ? bundleMovie->path : *request.movie);
        carried = LocateMovieToPack(*movieFile);
    } else {
        movieBytes = bundleMovie->read();
        CheckMovie(movieBytes, DisplayPath(*request.bundle) + ": content/" + bundleMovie->name);
    }
    const std::uint64_t movieSize = movieFile ? carried.length : movieBytes.size();
    if (movieSize > LargestPart) ThrowProblem(movieFile->Path(), "is too large for a player file");

    const std::filesystem::path& named = request.movie ? *request.movie : *request.bundle;
    const CheckedIdentity identity(request.identity, DisplayPath(FileStem(named.native())));

    InputFile stub(request.stub);
    const std::uint64_t stubSize = StubSize(stub, FindCertificateTable(stub));
    if (stubSize > LargestPart) ThrowProblem(request.stub, "is too large for a player file");
    CheckHeaderInsideStub(stub, stubSize);
    const std::vector<ClearedField> cleared = FieldsToClear(stub);
    if (!CarriesStubMarker(stub, stubSize, cleared)) {
        ThrowProblem(request.stub,
                     "is not a Vorlenta player stub (it does not carry the stubs' marker)");
    }

    ReplacementFile output(request.output, FileAccess::Executable);
    const std::uint64_t writtenStubSize =
        WriteStub(stub, stubSize, cleared, identity, DisplayPath(request.stub), output);
    std::uint64_t itemsSize = 0;
    // A Windows player file has its icon in its resources; a Linux one carries it for its window.
    if (const auto* icon = identity.IconFileBytes(); icon && !IsWindowsProgram(stub)) {
        output.Write(*icon);
        output.Write(ItemTrailer(IconItemKind, static_cast<std::uint32_t>(icon->size())));
        itemsSize += icon->size() + ItemTrailerSize;
    }
    if (bundle) {
        try {
            ZipWriter zip([&output](std::span<const std::byte> bytes) { output.Write(bytes); });
            zip.Add(DescriptionName, std::as_bytes(std::span(bundle->description)));
            for (const ContentFile& file : bundle->files) {
                if (&file != bundleMovie) {
                    zip.Add(std::string(ContentFolder) + file.name, file.read());
                }
            }
            const std::uint64_t zipSize = zip.Finish();
            output.Write(ItemTrailer(BundleItemKind, static_cast<std::uint32_t>(zipSize)));
            itemsSize += zipSize + ItemTrailerSize;
        } catch (const BundleError& error) {
            ThrowProblem(request.bundle ? *request.bundle : *request.content,
                         std::string("is refused: ") + error.what());
        }
    }
    if (bundle || request.filesBeside) {
        PackedSettings settings;
        settings.filesBeside = request.filesBeside;
        if (bundle) {
            settings.movieName = bundle->parsed.movieName;
            settings.engine = bundle->parsed.settings;
        }
        const std::vector<std::byte> packed = EncodePackedSettings(settings);
        output.Write(packed);
        output.Write(ItemTrailer(SettingsItemKind, static_cast<std::uint32_t>(packed.size())));
        itemsSize += packed.size() + ItemTrailerSize;
    }
    if (itemsSize > 0) {
        output.Write(ItemAreaTrailer(static_cast<std::uint32_t>(itemsSize)));
        itemsSize += ItemTrailerSize;
    } else if (EndsLikeItems(stub, stubSize)) {
        ThrowProblem(request.stub,
                     "ends as the items of a player file end (\"VLIT\"): the player would read "
                     "items from the stub");
    }
    if (writtenStubSize + itemsSize > LargestPart) {
        ThrowProblem(request.output, "would be larger than the 4 GiB a player file can be");
    }
    output.Write(MovieLeader(static_cast<std::uint32_t>(writtenStubSize + itemsSize)));
    if (movieFile) {
        output.CopyFrom(*movieFile, carried.offset, movieSize);
    } else {
        output.Write(movieBytes);
    }
    output.Write(MovieTrailer(static_cast<std::uint32_t>(movieSize)));
    output.Commit();
}

void PrintMovieInfo(const std::filesystem::path& path, std::ostream& out) {
    InputFile file(path);
    const auto embedded = LocateEmbeddedMovie(file);
    MovieHeader header;
    if (embedded) {
        header = ParseMovieHeader(file.Range(embedded->offset, embedded->length),
                                  "the movie appended to " + DisplayPath(path));
    } else {
        header = ParseMovieHeader(file.Range(0, file.Size()), DisplayPath(path));
    }
    const ClientSize client = FitClientToStage(header);
    if (embedded) out << "movie_bytes: " << embedded->length << '\n';
    out << "signature: "
        << (header.signature == Signature::NotSwf ? "none" : SignatureName(header.signature))
        << '\n'
        << "version: " << header.version << '\n'
        << "stage_twips: " << header.StageWidthTwips() << 'x' << header.StageHeightTwips() << '\n'
        << "client_size: " << client.width << 'x' << client.height << '\n';
    if (IsWindowsProgram(file)) {
        std::vector<std::byte> program(embedded ? embedded->offset : file.Size());
        file.ReadAt(0, program);
        PrintIdentity(program, DisplayPath(path), out);
    } else if (embedded) {
        if (auto icon = ReadCarriedIcon(path)) {
            const IconFile carried =
                ParseIconFile(std::move(*icon), "the icon " + DisplayPath(path) + " carries");
            std::vector<IconSize> sizes;
            for (const IconImage& image : carried.images)
                sizes.push_back({image.width, image.height});
            PrintIconSizes(sizes, out);
        }
    }
    if (!embedded) return;
    const PlayerFileContent content = ReadPlayerFileContent(path);
    out << "files_beside: " << (content.filesBeside ? "yes" : "no") << '\n';
    if (!content.bundle) return;
    std::uint64_t total = 0;
    for (const BundleEntry& entry : content.entries) total += entry.size;
    out << "bundle_movie: " << content.movieName << '\n'
        << "bundle_files: " << content.entries.size() << " (" << total << " bytes)\n";
    for (const BundleEntry& entry : content.entries) {
        out << "file: " << entry.size << ' ' << entry.name << '\n';
    }
    for (const auto& [name, value] : content.settings.parameters) {
        out << "parameter: " << name << '=' << value << '\n';
    }
    for (const auto& [name, value] : content.settings.player) {
        out << "setting: " << name << '=' << value;
        if (const std::string_view ignoring = EnginesIgnoring(name); !ignoring.empty()) {
            out << " (" << ignoring << ')';
        }
        out << '\n';
    }
}

bool ExtractBundle(const std::filesystem::path& path, const std::filesystem::path& folder) {
    const PlayerFileContent content = ReadPlayerFileContent(path);
    if (!content.bundle) return false;
    std::error_code unknown;
    if (std::filesystem::exists(std::filesystem::symlink_status(folder, unknown))) {
        throw Failure("cannot write " + DisplayPath(folder) + ": it exists already");
    }
    // Written under a fresh name beside the folder and renamed into place when complete, so that
    // a failure leaves nothing behind and no one sees half a bundle.
    const auto parent = folder.has_parent_path() ? folder.parent_path() : ".";
    const auto partial = parent / (AsciiPath(".") + folder.filename().native() + AsciiPath("-") +
                                   RandomHexDigits(16));
    std::filesystem::create_directory(partial);
    try {
        const auto write = [&](const std::filesystem::path& file,
                               std::span<const std::byte> bytes) {
            std::filesystem::create_directories(file.parent_path());
            std::ofstream stream(file, std::ios::binary | std::ios::trunc);
            stream.write(reinterpret_cast<const char*>(bytes.data()),
                         static_cast<std::streamsize>(bytes.size()));
            if (!stream.flush()) {
                throw Failure("cannot write " + DisplayPath(file));
            }
        };
        write(partial / DescriptionName, content.bundle->ReadDescription());
        for (const BundleEntry& entry : content.entries) {
            // The names were checked as the bundle was read: each stays inside the folder.
            write(partial / "content" / std::filesystem::path(entry.name),
                  *content.bundle->Read(entry.name));
        }
        std::filesystem::rename(partial, folder);
    } catch (...) {
        std::filesystem::remove_all(partial, unknown);
        throw;
    }
    return true;
}

}  // namespace vorlenta::pack
