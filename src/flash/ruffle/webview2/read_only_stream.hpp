#pragma once

#include <objidl.h>
#include <windows.h>

#include <cstdint>

namespace vorlenta {

// What every body the engine reads answers alike, once for all of them: it cannot be written,
// resized, locked or cloned, and nothing asks it to copy itself. A body gives Read, Seek and the
// size Stat tells.
class ReadOnlyStream : public IStream {
public:
    // Asked for as the stream it is.
    static inline const IID& Iid = __uuidof(IStream);

    HRESULT STDMETHODCALLTYPE Write(const void*, ULONG, ULONG*) override;
    HRESULT STDMETHODCALLTYPE SetSize(ULARGE_INTEGER) override;
    HRESULT STDMETHODCALLTYPE CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*,
                                     ULARGE_INTEGER*) override;
    HRESULT STDMETHODCALLTYPE Commit(DWORD) override;
    HRESULT STDMETHODCALLTYPE Revert() override;
    HRESULT STDMETHODCALLTYPE LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override;
    HRESULT STDMETHODCALLTYPE UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override;
    HRESULT STDMETHODCALLTYPE Stat(STATSTG* stat, DWORD) override;
    HRESULT STDMETHODCALLTYPE Clone(IStream** copy) override;

protected:
    ReadOnlyStream() = default;
    ~ReadOnlyStream() = default;

    // The size Stat tells: the body's whole length, 0 where it is not known.
    virtual std::uint64_t StatedSize() const = 0;
};

}  // namespace vorlenta
