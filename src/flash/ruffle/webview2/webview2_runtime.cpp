#include "flash/ruffle/webview2/webview2_runtime.hpp"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

namespace vorlenta {
namespace {

// The Evergreen runtime's stable channel.
constexpr const wchar_t* ClientKey =
    L"Software\\Microsoft\\EdgeUpdate\\Clients\\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";
constexpr const wchar_t* ClientStateKey =
    L"Software\\Microsoft\\EdgeUpdate\\ClientState\\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";
constexpr const char* EntryPoint = "CreateWebViewEnvironmentWithOptionsInternal";
// The runtime kind the export takes for an installed runtime.
constexpr int InstalledRuntime = 0;

#if defined(__x86_64__) || defined(_M_X64)
constexpr const wchar_t* Architecture = L"x64";
#elif defined(__aarch64__) || defined(_M_ARM64)
constexpr const wchar_t* Architecture = L"arm64";
#else
constexpr const wchar_t* Architecture = L"x86";
#endif

struct Candidate {
    std::wstring folder;  // the version folder
    std::wstring version;
};

std::optional<std::wstring> ReadString(HKEY root, const wchar_t* key, const wchar_t* name) {
    // The machine-wide entries live in the 32-bit view; the flag leaves the per-user ones alone.
    HKEY opened = nullptr;
    if (RegOpenKeyExW(root, key, 0, KEY_QUERY_VALUE | KEY_WOW64_32KEY, &opened) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    std::wstring value;
    DWORD type = 0;
    DWORD size = 0;
    LSTATUS status = RegQueryValueExW(opened, name, nullptr, &type, nullptr, &size);
    if (status == ERROR_SUCCESS && type == REG_SZ && size >= sizeof(wchar_t)) {
        value.resize(size / sizeof(wchar_t));
        status = RegQueryValueExW(opened, name, nullptr, &type,
                                  reinterpret_cast<BYTE*>(value.data()), &size);
        // The stored string may or may not end in its terminator.
        value.resize(status == ERROR_SUCCESS ? wcsnlen(value.c_str(), size / sizeof(wchar_t)) : 0);
    }
    RegCloseKey(opened);
    if (value.empty()) return std::nullopt;
    return value;
}

std::wstring LastComponent(const std::wstring& folder) {
    std::wstring trimmed = folder;
    while (!trimmed.empty() && (trimmed.back() == L'\\' || trimmed.back() == L'/')) {
        trimmed.pop_back();
    }
    const std::size_t separator = trimmed.find_last_of(L"\\/");
    return separator == std::wstring::npos ? trimmed : trimmed.substr(separator + 1);
}

// "120.0.2210.91" as numbers, for comparing; none for anything else, "0.0.0.0" included, which
// an uninstalled runtime leaves behind.
std::optional<std::array<unsigned long, 4>> ParseVersion(const std::wstring& text) {
    std::array<unsigned long, 4> parts{};
    std::size_t at = 0;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        std::size_t end = text.find(L'.', at);
        if (end == std::wstring::npos) end = text.size();
        if ((i < 3) == (end == text.size()) || end == at || end - at > 9) return std::nullopt;
        for (std::size_t c = at; c < end; ++c) {
            if (text[c] < L'0' || text[c] > L'9') return std::nullopt;
            parts[i] = parts[i] * 10 + static_cast<unsigned long>(text[c] - L'0');
        }
        at = end + 1;
    }
    if (parts == std::array<unsigned long, 4>{}) return std::nullopt;
    return parts;
}

// Newest version first; of equal versions the one found first stays first. There are at most
// four: each is put in its place as it is found, which takes less code than a sort.
void Add(std::vector<Candidate>& found, Candidate candidate) {
    const std::optional<std::array<unsigned long, 4>> version = ParseVersion(candidate.version);
    if (!version) return;
    const auto place = std::find_if(found.begin(), found.end(), [&](const Candidate& c) {
        return *ParseVersion(c.version) < *version;
    });
    found.insert(place, std::move(candidate));
}

std::vector<Candidate> Candidates() {
    std::vector<Candidate> found;
    for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
        const std::optional<std::wstring> version = ReadString(root, ClientKey, L"pv");
        const std::optional<std::wstring> location = ReadString(root, ClientKey, L"location");
        if (version && location) Add(found, {*location + L"\\" + *version, *version});
        if (const std::optional<std::wstring> folder =
                ReadString(root, ClientStateKey, L"EBWebView")) {
            Add(found, {*folder, LastComponent(*folder)});
        }
    }
    return found;
}

}  // namespace

std::optional<WebView2Runtime> WebView2Runtime::Find() {
    for (const Candidate& candidate : Candidates()) {
        const std::wstring dll =
            candidate.folder + L"\\EBWebView\\" + Architecture + L"\\EmbeddedBrowserWebView.dll";
        // Stays loaded for the life of the process: the engine runs in it.
        const HMODULE module = LoadLibraryExW(dll.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
        if (module == nullptr) continue;
        const auto create = reinterpret_cast<CreateWebViewEnvironmentWithOptionsInternalFunction>(
            reinterpret_cast<void*>(GetProcAddress(module, EntryPoint)));
        if (create == nullptr) {
            FreeLibrary(module);
            continue;
        }
        return WebView2Runtime(create);
    }
    return std::nullopt;
}

HRESULT WebView2Runtime::CreateEnvironment(
    const std::wstring& userDataFolder, ICoreWebView2EnvironmentOptions* options,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) const {
    return create_(true, InstalledRuntime, userDataFolder.c_str(), options, handler);
}

}  // namespace vorlenta
