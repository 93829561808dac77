#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vorlenta {

// The longest address the player asks about: a longer one would not fit the question whole, and
// what is cut off could be what decides where it leads.
inline constexpr std::size_t LongestLinkAddress = 1024;

// The address a movie asked to open (getURL, navigateToURL), when the user may be asked about it:
// an absolute http, https or mailto address of printable ASCII alone, no longer than
// LongestLinkAddress, whose web addresses name a host and no user name in front of it, and not
// the page's own private origin. The text that comes back is the one to show and the one to open,
// byte for byte. Anything else is nothing: a file, a script, the player's own scheme, a program
// path, a relative address.
std::optional<std::string> OpenableLinkAddress(std::string_view address);

// What the user is asked about an address OpenableLinkAddress accepted.
std::string LinkQuestion(std::string_view address);

}  // namespace vorlenta
