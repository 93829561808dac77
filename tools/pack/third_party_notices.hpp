#pragma once

#include <string_view>

namespace vorlenta::pack {

// THIRD-PARTY-NOTICES as the build embedded it: what `vorlenta-pack licenses` prints.
std::string_view ThirdPartyNotices();

}  // namespace vorlenta::pack
