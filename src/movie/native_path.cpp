/*
 * Splits and joins paths purely as text, without asking the file system; the splitting functions
 * build on one search for the last separator, and FileStem works on what FileName returns.
 */
#include "movie/native_path.hpp"

namespace vorlenta {
namespace {

constexpr bool WindowsPaths = std::filesystem::path::preferred_separator == '\\';
constexpr NativePath::value_type Separator = std::filesystem::path::preferred_separator;

bool IsSeparator(NativePath::value_type c) {
    return c == '/' || (WindowsPaths && c == '\\');
}

std::size_t LastSeparator(NativePathView path) {
    for (std::size_t i = path.size(); i > 0; --i) {
        if (IsSeparator(path[i - 1])) return i - 1;
    }
    return NativePathView::npos;
}

}  // namespace

NativePath JoinPath(NativePathView folder, NativePathView name) {
    NativePath joined(folder);
    if (!joined.empty() && !IsSeparator(joined.back())) joined += Separator;
    joined += name;
    return joined;
}

NativePath ParentPath(NativePathView path) {
    const std::size_t separator = LastSeparator(path);
    if (separator == NativePathView::npos) return {};
    NativePath parent(path.substr(0, separator));
    // "C:\a" is cut to "C:", which would mean the drive's current folder, so its separator is put
    // back; "/a" likewise gives "/" and not an empty path.
    const bool isRoot = parent.empty() || (WindowsPaths && parent.size() == 2 && parent[1] == ':');
    if (isRoot) parent += path[separator];
    return parent;
}

NativePath FileName(NativePathView path) {
    std::size_t start = LastSeparator(path);
    start = start == NativePathView::npos ? 0 : start + 1;
    if (WindowsPaths && start == 0 && path.size() >= 2 && path[1] == ':') start = 2;
    return NativePath(path.substr(start));
}

NativePath FileStem(NativePathView path) {
    NativePath name = FileName(path);
    const std::size_t dot = name.rfind('.');
    // "a.tar.gz" gives "a.tar" and ".profile" stays whole; ".." would otherwise be cut to ".".
    if (dot != NativePath::npos && dot > 0 && name != AsciiPath("..")) name.resize(dot);
    return name;
}

}  // namespace vorlenta
