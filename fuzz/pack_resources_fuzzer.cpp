// What `vorlenta-pack build` reads to make a Windows player file the movie's own. Byte 0 even:
// the rest is a stub whose resources are rewritten with a title, a version and a company; either
// that is refused with a Failure, or `info` reads them back from the result, and rewriting
// the result again changes nothing. Byte 0 odd: the rest is an icon file, which is refused with a
// Failure or gives images of 1 to 256 pixels a side, whose group lists them.
#include <cstdint>
#include <span>
#include <sstream>
#include <vector>

#include "fuzz_files.hpp"
#include "icon_file.hpp"
#include "movie/failure.hpp"
#include "player_identity.hpp"

namespace {

void RewriteStub(std::span<const std::byte> stub) {
    vorlenta::pack::PlayerIdentity identity;
    identity.title = "Fuzzed";
    identity.version = "1.2.3.4";
    identity.company = "Acme";
    const vorlenta::pack::CheckedIdentity checked(identity, "movie");
    std::vector<std::byte> image(stub.begin(), stub.end());
    try {
        checked.ApplyTo(image, "stub");
    } catch (const vorlenta::Failure&) {
        return;
    }
    std::ostringstream info;
    std::vector<std::byte> again = image;
    try {
        vorlenta::pack::PrintIdentity(image, "player", info);
        checked.ApplyTo(again, "player");
    } catch (const vorlenta::Failure&) {
        __builtin_trap();
    }
    if (info.str().find("product_name: Fuzzed\n") == std::string::npos ||
        info.str().find("company_name: Acme\n") == std::string::npos || again != image) {
        __builtin_trap();
    }
}

void ReadIcon(std::span<const std::byte> icon) {
    const auto path = vorlenta::fuzz::Scratch().path / "icon";
    vorlenta::fuzz::WriteFile(path, icon);
    std::vector<vorlenta::pack::IconImage> images;
    try {
        images = vorlenta::pack::ReadIconFile(path.native()).images;
    } catch (const vorlenta::Failure&) {
        return;
    }
    const auto sizes = vorlenta::pack::IconGroupSizes(vorlenta::pack::IconGroup(images, 1));
    if (images.empty() || !sizes || sizes->size() != images.size()) __builtin_trap();
    for (std::size_t i = 0; i < images.size(); ++i) {
        const auto& image = images[i];
        if (image.width < 1 || image.width > 256 || image.height < 1 || image.height > 256 ||
            image.data.empty() || (*sizes)[i].width != image.width ||
            (*sizes)[i].height != image.height) {
            __builtin_trap();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const auto input = std::as_bytes(std::span(data, size)).subspan(1);
    if ((data[0] & 1) == 0) {
        RewriteStub(input);
    } else {
        ReadIcon(input);
    }
    return 0;
}
