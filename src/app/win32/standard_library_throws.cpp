// How the C++ library reports misuse and exhaustion in the Windows player.
#include <new>

#include "movie/failure.hpp"

namespace std {

// The library's own versions live in one object that constructs every standard exception class,
// and with them the old-ABI string code that Failure keeps out of the stub. Defined here, they
// throw what the player's event dispatch already catches.
void __throw_bad_alloc() {
    throw std::bad_alloc();
}

void __throw_bad_array_new_length() {
    throw std::bad_array_new_length();
}

void __throw_length_error(const char* what) {
    throw vorlenta::Failure(what);
}

void __throw_logic_error(const char* what) {
    throw vorlenta::Failure(what);
}

// The format's arguments are dropped: this is a program fault, and its text names the operation.
void __throw_out_of_range_fmt(const char* format, ...) {
    throw vorlenta::Failure(format);
}

}  // namespace std
