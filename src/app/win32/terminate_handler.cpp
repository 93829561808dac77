// What an exception that nobody catches does in the Windows player.
#include <cstdlib>

namespace __gnu_cxx {

// The C++ library's own handler names the exception on stderr, which a windowed program does not
// have, before it aborts. Defined here, it keeps the library's name demangler, and what that
// brings, out of the stub.
void __verbose_terminate_handler() {
    std::abort();
}

}  // namespace __gnu_cxx
