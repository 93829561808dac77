#include "flash/ruffle/webview2/environment_options.hpp"

#include <cwchar>
#include <string_view>

#include "flash/com_object_win32.hpp"

namespace vorlenta {
namespace {

// Sound from the first frame, with no click first; and a movie's reads from http: servers, which
// the engine would otherwise block from the https: page as mixed content before the host could
// answer them (only that: CORS, the page's policy and everything else of web security hold).
constexpr std::wstring_view BrowserArguments =
    L"--autoplay-policy=no-user-gesture-required --allow-running-insecure-content";
// The browser version of the first release runtime (WebView2 1.0.616).
constexpr std::wstring_view FirstReleaseVersion = L"86.0.616.0";

// The runtime frees what it is given with CoTaskMemFree.
HRESULT Give(std::wstring_view text, LPWSTR* value) {
    if (value == nullptr) return E_POINTER;
    *value = static_cast<LPWSTR>(CoTaskMemAlloc((text.size() + 1) * sizeof(wchar_t)));
    if (*value == nullptr) return E_OUTOFMEMORY;
    std::wmemcpy(*value, text.data(), text.size());
    (*value)[text.size()] = L'\0';
    return S_OK;
}

class EnvironmentOptions final
    : public ComObject<EnvironmentOptions, ICoreWebView2EnvironmentOptions> {
public:
    HRESULT STDMETHODCALLTYPE get_AdditionalBrowserArguments(LPWSTR* value) override {
        return Give(BrowserArguments, value);
    }
    HRESULT STDMETHODCALLTYPE put_AdditionalBrowserArguments(LPCWSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Language(LPWSTR* value) override { return Give(L"", value); }
    HRESULT STDMETHODCALLTYPE put_Language(LPCWSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_TargetCompatibleBrowserVersion(LPWSTR* value) override {
        return Give(FirstReleaseVersion, value);
    }
    HRESULT STDMETHODCALLTYPE put_TargetCompatibleBrowserVersion(LPCWSTR) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE get_AllowSingleSignOnUsingOSPrimaryAccount(BOOL* allow) override {
        if (allow == nullptr) return E_POINTER;
        *allow = FALSE;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_AllowSingleSignOnUsingOSPrimaryAccount(BOOL) override {
        return E_NOTIMPL;
    }
};

}  // namespace

Microsoft::WRL::ComPtr<ICoreWebView2EnvironmentOptions> PlayerEnvironmentOptions() {
    Microsoft::WRL::ComPtr<ICoreWebView2EnvironmentOptions> options;
    options.Attach(new EnvironmentOptions());
    return options;
}

}  // namespace vorlenta
