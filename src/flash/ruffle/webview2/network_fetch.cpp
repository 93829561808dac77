/*
 * Sends one HTTP request with WinHTTP, waits for the answer's status and headers, and leaves the
 * body on the connection to be read later. FetchFromNetwork opens session, connection and request
 * into an Exchange, and on success moves that Exchange into a ConnectionStream, which keeps the
 * connection open for as long as someone holds the stream. Until that move, an early return closes
 * whatever was opened. The body can be read once, from front to back.
 */
#include "flash/ruffle/webview2/network_fetch.hpp"

#include <winhttp.h>

#include <utility>

#include "flash/com_object_win32.hpp"
#include "flash/ruffle/webview2/read_only_stream.hpp"
#include "movie/wide_text_win32.hpp"

namespace vorlenta {
namespace {

// A WinHTTP handle, closed with the object.
class HttpHandle {
public:
    explicit HttpHandle(HINTERNET handle = nullptr) : handle_(handle) {}
    ~HttpHandle() {
        if (handle_ != nullptr) WinHttpCloseHandle(handle_);
    }
    // The source is left empty, so that one handle is closed by one object.
    HttpHandle(HttpHandle&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
    HttpHandle& operator=(HttpHandle&&) = delete;
    // Takes `handle`; only for a handle still empty.
    void Take(HINTERNET handle) { handle_ = handle; }
    HINTERNET Get() const { return handle_; }
    explicit operator bool() const { return handle_ != nullptr; }

private:
    HINTERNET handle_;
};

// The three handles of one exchange, in the order they close: the request first.
struct Exchange {
    // Declared from the outermost in, because members are destroyed in reverse order: request,
    // connection, session.
    HttpHandle session;
    HttpHandle connection;
    HttpHandle request;
};

// The answer's body as the engine reads it: read on from the connection, forward only.
class ConnectionStream final
    : public ComObject<ConnectionStream, Answering<ReadOnlyStream, ISequentialStream>> {
public:
    ConnectionStream(Exchange exchange, std::optional<std::uint64_t> length)
        : exchange_(std::move(exchange)), length_(length) {}

    // Goes on until the buffer is full or the body ends, since WinHttpReadData may give fewer
    // bytes than asked and says 0 at the end. With 4096 wanted, pieces of 1000 and 3096 give S_OK;
    // a piece of 1000 and then 0 gives 1000 bytes and S_FALSE, and later calls no longer touch the
    // connection.
    HRESULT STDMETHODCALLTYPE Read(void* buffer, ULONG wanted, ULONG* got) override {
        if (buffer == nullptr) return STG_E_INVALIDPOINTER;
        ULONG given = 0;
        while (given < wanted && !ended_) {
            DWORD read = 0;
            if (!WinHttpReadData(exchange_.request.Get(), static_cast<std::byte*>(buffer) + given,
                                 wanted - given, &read)) {
                if (got != nullptr) *got = given;
                return STG_E_READFAULT;
            }
            ended_ = read == 0;
            given += read;
        }
        position_ += given;
        if (got != nullptr) *got = given;
        return given < wanted ? S_FALSE : S_OK;
    }
    // Only where it stands: a connection cannot be read again.
    HRESULT STDMETHODCALLTYPE Seek(LARGE_INTEGER move, DWORD origin,
                                   ULARGE_INTEGER* reached) override {
        // After 500 bytes read, a move by 0 from the current place or to 500 from the start
        // succeeds and tells 500; a move to 0 from the start is refused.
        const bool stays =
            (origin == STREAM_SEEK_CUR && move.QuadPart == 0) ||
            (origin == STREAM_SEEK_SET && static_cast<std::uint64_t>(move.QuadPart) == position_);
        if (!stays) return STG_E_INVALIDFUNCTION;
        if (reached != nullptr) reached->QuadPart = position_;
        return S_OK;
    }

private:
    // Gives the base access to the private destructor, which outside code cannot call.
    friend class ComObject<ConnectionStream, Answering<ReadOnlyStream, ISequentialStream>>;
    std::uint64_t StatedSize() const override { return length_.value_or(0); }
    ~ConnectionStream() = default;

    Exchange exchange_;
    std::optional<std::uint64_t> length_;
    std::uint64_t position_ = 0;
    bool ended_ = false;
};

// A header of the answer as text; empty when it has none.
std::wstring AnswerHeader(HINTERNET request, DWORD which) {
    // Asks twice: first without a buffer for the size in bytes, terminator included, then for the
    // text, when the size comes back without it. For "OK" that is 6 bytes, so room for 3
    // characters, then 4 bytes, so the string is cut to 2.
    DWORD size = 0;
    WinHttpQueryHeaders(request, which, WINHTTP_HEADER_NAME_BY_INDEX, WINHTTP_NO_OUTPUT_BUFFER,
                        &size, WINHTTP_NO_HEADER_INDEX);
    // The first query is meant to fail for want of room; another error, such as a missing header,
    // means there is no text to give.
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || size == 0) return {};
    std::wstring value(size / sizeof(wchar_t), L'\0');
    if (!WinHttpQueryHeaders(request, which, WINHTTP_HEADER_NAME_BY_INDEX, value.data(), &size,
                             WINHTTP_NO_HEADER_INDEX)) {
        return {};
    }
    value.resize(size / sizeof(wchar_t));
    return value;
}

void SetFlag(HINTERNET handle, DWORD option, DWORD value) {
    WinHttpSetOption(handle, option, &value, sizeof value);
}

}  // namespace

// An error status from the server, such as 404, is still an answer here; nullopt is left for an
// exchange that brought no readable status.
std::optional<NetworkAnswer> FetchFromNetwork(const NetworkAddress& address, const wchar_t* method,
                                              const std::vector<std::byte>& body,
                                              const std::wstring& contentType) {
    Exchange exchange;
    exchange.session.Take(WinHttpOpen(L"Vorlenta", WINHTTP_ACCESS_TYPE_DEFAULT_PROXY,
                                      WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0));
    if (!exchange.session) return std::nullopt;
    exchange.connection.Take(WinHttpConnect(exchange.session.Get(),
                                            WideFromUtf8(address.host).c_str(), address.port, 0));
    if (!exchange.connection) return std::nullopt;
    exchange.request.Take(WinHttpOpenRequest(
        exchange.connection.Get(), method, WideFromUtf8(address.pathAndQuery).c_str(), nullptr,
        WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES,
        WINHTTP_FLAG_REFRESH | (address.secure ? WINHTTP_FLAG_SECURE : 0)));
    if (!exchange.request) return std::nullopt;
    const HINTERNET request = exchange.request.Get();
    // These options are set before the request is sent, because they govern the sending and the
    // redirects followed on the way.
    SetFlag(request, WINHTTP_OPTION_DISABLE_FEATURE, WINHTTP_DISABLE_COOKIES);
    SetFlag(request, WINHTTP_OPTION_AUTOLOGON_POLICY, WINHTTP_AUTOLOGON_SECURITY_LEVEL_HIGH);
    SetFlag(request, WINHTTP_OPTION_REDIRECT_POLICY,
            WINHTTP_OPTION_REDIRECT_POLICY_DISALLOW_HTTPS_TO_HTTP);

    const std::wstring headers =
        contentType.empty() ? std::wstring() : L"Content-Type: " + contentType + L"\r\n";
    const auto size = static_cast<DWORD>(body.size());
    // The whole body goes with this one call, so its size is given both as the part sent now and
    // as the total. WinHttpReceiveResponse then blocks until the headers are in.
    if (!WinHttpSendRequest(request,
                            headers.empty() ? WINHTTP_NO_ADDITIONAL_HEADERS : headers.c_str(),
                            static_cast<DWORD>(headers.size()), const_cast<std::byte*>(body.data()),
                            size, size, 0) ||
        !WinHttpReceiveResponse(request, nullptr)) {
        return std::nullopt;
    }

    NetworkAnswer answer;
    DWORD status = 0;
    DWORD statusSize = sizeof status;
    if (!WinHttpQueryHeaders(request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                             WINHTTP_HEADER_NAME_BY_INDEX, &status, &statusSize,
                             WINHTTP_NO_HEADER_INDEX)) {
        return std::nullopt;
    }
    answer.status = static_cast<int>(status);
    answer.reason = AnswerHeader(request, WINHTTP_QUERY_STATUS_TEXT);
    answer.contentType = Utf8FromWide(AnswerHeader(request, WINHTTP_QUERY_CONTENT_TYPE));
    // A coded body's length is not the length of what the engine reads.
    const std::wstring length = AnswerHeader(request, WINHTTP_QUERY_CONTENT_LENGTH);
    if (!length.empty() && AnswerHeader(request, WINHTTP_QUERY_CONTENT_ENCODING).empty()) {
        std::uint64_t value = 0;
        bool digits = true;
        for (const wchar_t c : length) {
            digits = digits && c >= L'0' && c <= L'9';
            // Builds the number digit by digit: "120" gives 1, 12, 120. A character that is no
            // digit spoils the value, but unsigned arithmetic only wraps and `digits` keeps the
            // result from being used.
            value = value * 10 + static_cast<std::uint64_t>(c - L'0');
        }
        // Eighteen digits always fit in 64 bits, so a longer text, whose value might have wrapped,
        // leaves the length unknown.
        if (digits && length.size() <= 18) answer.length = value;
    }
    // The stream takes over the handles, so they outlive this function. It starts with its
    // creator's reference; answer.body adds its own, and the Release below gives the creator's
    // back.
    IStream* stream = new ConnectionStream(std::move(exchange), answer.length);
    answer.body = stream;
    stream->Release();
    return answer;
}

}  // namespace vorlenta
