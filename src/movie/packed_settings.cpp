#include "movie/packed_settings.hpp"

#include <cstdint>
#include <string_view>

#include "movie/little_endian_reader.hpp"

namespace vorlenta {
namespace {

enum class RecordKind : std::uint8_t {
    Movie = 1,        // name: the movie's path in the content
    FilesBeside = 2,  // no name or value
    Parameter = 3,    // a FlashVar
    Engine = 4,       // any other setting
};

void AppendText(std::string_view text, std::vector<std::byte>& out) {
    const auto length = static_cast<std::uint32_t>(text.size());
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::byte>(length >> (8 * i)));
    for (const char c : text) out.push_back(static_cast<std::byte>(c));
}

void AppendRecord(RecordKind kind, std::string_view name, std::string_view value,
                  std::vector<std::byte>& out) {
    out.push_back(static_cast<std::byte>(kind));
    AppendText(name, out);
    AppendText(value, out);
}

std::optional<std::string> ReadText(LittleEndianReader& reader) {
    const auto length = reader.U32();
    if (!length) return std::nullopt;
    const auto bytes = reader.Bytes(*length);
    if (!bytes) return std::nullopt;
    return std::string(reinterpret_cast<const char*>(bytes->data()), bytes->size());
}

}  // namespace

std::vector<std::byte> EncodePackedSettings(const PackedSettings& settings) {
    std::vector<std::byte> out;
    if (!settings.movieName.empty()) AppendRecord(RecordKind::Movie, settings.movieName, {}, out);
    if (settings.filesBeside) AppendRecord(RecordKind::FilesBeside, {}, {}, out);
    for (const auto& [name, value] : settings.engine.parameters) {
        AppendRecord(RecordKind::Parameter, name, value, out);
    }
    for (const auto& [name, value] : settings.engine.player) {
        AppendRecord(RecordKind::Engine, name, value, out);
    }
    return out;
}

std::optional<PackedSettings> DecodePackedSettings(std::span<const std::byte> bytes) {
    PackedSettings settings;
    bool movieGiven = false;
    LittleEndianReader reader(bytes);
    while (!reader.Rest().empty()) {
        const auto kind = static_cast<RecordKind>(*reader.U8());
        auto name = ReadText(reader);
        auto value = name ? ReadText(reader) : std::nullopt;
        if (!value) return std::nullopt;
        switch (kind) {
            case RecordKind::Movie:
                if (movieGiven || name->empty()) return std::nullopt;
                movieGiven = true;
                settings.movieName = std::move(*name);
                break;
            case RecordKind::FilesBeside:
                if (settings.filesBeside) return std::nullopt;
                settings.filesBeside = true;
                break;
            case RecordKind::Parameter:
                settings.engine.parameters.emplace_back(std::move(*name), std::move(*value));
                break;
            case RecordKind::Engine:
                settings.engine.player.emplace_back(std::move(*name), std::move(*value));
                break;
            default:
                return std::nullopt;
        }
    }
    return settings;
}

}  // namespace vorlenta
