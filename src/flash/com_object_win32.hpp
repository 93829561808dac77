#pragma once

#include <windows.h>

namespace vorlenta {

// The id of a COM interface: the one a WebView2 interface or a tag of ours declares as its Iid,
// or the one the Windows headers give it.
template <class Interface>
const IID& IidOf() {
    if constexpr (requires { Interface::Iid; }) {
        return Interface::Iid;
    } else {
        return __uuidof(Interface);
    }
}

// An interface of a COM object that also answers for other ids: a base interface that two of the
// object's interfaces share, or an event interface that is called through it.
template <class Interface, class... AlsoAnswersFor>
struct Answering {};

template <class Entry>
struct ComEntry {
    using Interface = Entry;
    static bool Answers(REFIID iid) { return iid == IidOf<Entry>(); }
};

template <class Implemented, class... AlsoAnswersFor>
struct ComEntry<Answering<Implemented, AlsoAnswersFor...>> {
    using Interface = Implemented;
    static bool Answers(REFIID iid) {
        return iid == IidOf<Implemented>() || (... || (iid == IidOf<AlsoAnswersFor>()));
    }
};

// IUnknown for a COM object of ours, `Object`: counted references, and its interfaces (each an
// interface or an Answering) to be asked for, IUnknown being the first of them. The object starts
// with one reference, its creator's; its destructor, which the last Release calls, may be private
// to it if it names ComObject its friend.
template <class Object, class... Entries>
class ComObject : public ComEntry<Entries>::Interface... {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (object == nullptr) return E_POINTER;
        *object = nullptr;
        if (iid == __uuidof(IUnknown)) {
            *object = static_cast<First*>(this);
        } else {
            (... || (ComEntry<Entries>::Answers(iid) &&
                     (*object = static_cast<typename ComEntry<Entries>::Interface*>(this))));
        }
        if (*object == nullptr) return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&references_); }
    ULONG STDMETHODCALLTYPE Release() override {
        const LONG left = InterlockedDecrement(&references_);
        if (left == 0) delete static_cast<Object*>(this);
        return static_cast<ULONG>(left);
    }

protected:
    ComObject() = default;
    ~ComObject() = default;

private:
    template <class Entry, class...>
    struct FirstOf {
        using Type = typename ComEntry<Entry>::Interface;
    };
    using First = typename FirstOf<Entries...>::Type;

    LONG references_ = 1;
};

}  // namespace vorlenta
