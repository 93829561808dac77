#include "flash/ruffle/webview2/environment_options.hpp"

#include <cwchar>
#include <string_view>

namespace vorlenta {
namespace {

constexpr std::wstring_view BrowserArguments = L"--autoplay-policy=no-user-gesture-required";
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

class EnvironmentOptions final : public ICoreWebView2EnvironmentOptions {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (object == nullptr) return E_POINTER;
        if (iid == IID_IUnknown || iid == ICoreWebView2EnvironmentOptions::Iid) {
            *object = static_cast<ICoreWebView2EnvironmentOptions*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&references_); }
    ULONG STDMETHODCALLTYPE Release() override {
        const LONG left = InterlockedDecrement(&references_);
        if (left == 0) delete this;
        return static_cast<ULONG>(left);
    }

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

private:
    ~EnvironmentOptions() = default;

    LONG references_ = 1;
};

}  // namespace

Microsoft::WRL::ComPtr<ICoreWebView2EnvironmentOptions> PlayerEnvironmentOptions() {
    Microsoft::WRL::ComPtr<ICoreWebView2EnvironmentOptions> options;
    options.Attach(new EnvironmentOptions());
    return options;
}

}  // namespace vorlenta
