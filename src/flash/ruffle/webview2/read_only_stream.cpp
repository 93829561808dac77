/*
 * Gives the fixed answers of a stream that can only be read. Commit and Revert succeed because
 * there is never a change to write out or undo; Stat alone depends on the body, through
 * StatedSize.
 */
#include "flash/ruffle/webview2/read_only_stream.hpp"

namespace vorlenta {

HRESULT STDMETHODCALLTYPE ReadOnlyStream::Write(const void*, ULONG, ULONG*) {
    return STG_E_ACCESSDENIED;
}

HRESULT STDMETHODCALLTYPE ReadOnlyStream::SetSize(ULARGE_INTEGER) {
    return STG_E_ACCESSDENIED;
}

HRESULT STDMETHODCALLTYPE ReadOnlyStream::CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*,
                                                 ULARGE_INTEGER*) {
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE ReadOnlyStream::Commit(DWORD) {
    return S_OK;
}

HRESULT STDMETHODCALLTYPE ReadOnlyStream::Revert() {
    return S_OK;
}

HRESULT STDMETHODCALLTYPE ReadOnlyStream::LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) {
    return STG_E_INVALIDFUNCTION;
}

HRESULT STDMETHODCALLTYPE ReadOnlyStream::UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) {
    return STG_E_INVALIDFUNCTION;
}

// The name stays null whatever the flags ask, so the caller has none to free. A size of 0 can also
// mean an unknown length.
HRESULT STDMETHODCALLTYPE ReadOnlyStream::Stat(STATSTG* stat, DWORD) {
    if (stat == nullptr) return STG_E_INVALIDPOINTER;
    *stat = STATSTG{};
    stat->type = STGTY_STREAM;
    stat->cbSize.QuadPart = StatedSize();
    stat->grfMode = STGM_READ;
    return S_OK;
}

// The caller's pointer is cleared before the refusal, so it holds no stale stream.
HRESULT STDMETHODCALLTYPE ReadOnlyStream::Clone(IStream** copy) {
    if (copy == nullptr) return STG_E_INVALIDPOINTER;
    *copy = nullptr;
    return E_NOTIMPL;
}

}  // namespace vorlenta
