#include "UpdateRequest.h"

#include <windows.h>
// These need windows.h first.
#include <wincrypt.h>
#include <winhttp.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace
{
using Certificate = std::vector<BYTE>;

// WinHTTP has no lowest speed, only a time-out for each step; a server that keeps a step alive by
// trickling bytes is given up once the answer is this late, the longest a request at the lowest speed
// other platforms accept would take for a status line and a few headers.
constexpr int answerDeadlineMs = 3 * updateRequestLimits::connectionTimeoutSeconds * 1000;

// Every certificate of a PEM file, in its binary (DER) form.
std::vector<Certificate> readCertificates (const juce::File& pem)
{
    std::vector<Certificate> certificates;
    const juce::String begin ("-----BEGIN CERTIFICATE-----"), end ("-----END CERTIFICATE-----");
    const auto text = pem.loadFileAsString();
    for (int start = text.indexOf (begin); start >= 0; start = text.indexOf (start + 1, begin))
    {
        const auto stop = text.indexOf (start, end);
        if (stop < 0)
            break;
        const auto block = text.substring (start, stop + end.length()).toStdString();
        DWORD size = 0;
        if (! CryptStringToBinaryA (block.c_str(), (DWORD) block.size(), CRYPT_STRING_BASE64HEADER, nullptr, &size,
                                    nullptr, nullptr))
            continue;
        Certificate der (size);
        if (CryptStringToBinaryA (block.c_str(), (DWORD) block.size(), CRYPT_STRING_BASE64HEADER, der.data(), &size,
                                  nullptr, nullptr))
            certificates.push_back (std::move (der));
    }
    return certificates;
}

struct HandleCloser
{
    void operator() (HINTERNET handle) const { WinHttpCloseHandle (handle); }
};
using Handle = std::unique_ptr<void, HandleCloser>;

struct EventCloser
{
    void operator() (HANDLE event) const { CloseHandle (event); }
};
using Event = std::unique_ptr<void, EventCloser>;

Event makeEvent()
{
    return Event (CreateEventW (nullptr, TRUE, FALSE, nullptr));
}

// What WinHTTP's threads report about one request. It belongs to the request's handle: closing the
// handle does not wait for a step in flight (Wine finishes a pending receive first, which may take
// the connection's time-out), and the last notification, that the handle is closing, deletes it.
struct Progress
{
    Event answered = makeEvent();
    std::atomic<bool> headersArrived { false };
};

void CALLBACK onProgress (HINTERNET handle, DWORD_PTR context, DWORD status, LPVOID, DWORD)
{
    auto* progress = reinterpret_cast<Progress*> (context);
    if (progress == nullptr)
        return;
    switch (status)
    {
    case WINHTTP_CALLBACK_STATUS_SENDREQUEST_COMPLETE:
        if (! WinHttpReceiveResponse (handle, nullptr))
            SetEvent (progress->answered.get());
        break;
    case WINHTTP_CALLBACK_STATUS_HEADERS_AVAILABLE:
        progress->headersArrived.store (true);
        SetEvent (progress->answered.get());
        break;
    case WINHTTP_CALLBACK_STATUS_REQUEST_ERROR:
        SetEvent (progress->answered.get());
        break;
    case WINHTTP_CALLBACK_STATUS_HANDLE_CLOSING:
        delete progress;
        break;
    default:
        break;
    }
}

// A request's last notifications may come after the checker has gone, and run this module's code:
// once a request has been made, the module stays loaded for the life of the process, even if the
// host unloads the plug-in.
bool keepThisModuleLoaded()
{
    static const bool pinned = []
    {
        HMODULE module = nullptr;
        return GetModuleHandleExW (GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                                   reinterpret_cast<LPCWSTR> (&onProgress), &module)
            != FALSE;
    }();
    return pinned;
}
} // namespace

// WinHTTP in its asynchronous mode: the request's progress arrives on WinHTTP's threads, and the
// check's thread waits for the answer or for a wake-up, whichever comes first.
struct UpdateRequest::Native
{
    Native (const juce::String& url, const juce::File& trustedCertificates)
    {
        if (trustedCertificates != juce::File())
        {
            pinned = readCertificates (trustedCertificates);
            if (pinned.empty())
                return;
        }

        const auto wideUrl = url.toWideCharPointer();
        URL_COMPONENTS parts {};
        parts.dwStructSize = sizeof (parts);
        parts.dwHostNameLength = parts.dwUrlPathLength = parts.dwExtraInfoLength = (DWORD) -1;
        // HTTPS alone: WinHTTP speaks nothing but HTTP and HTTPS, and the redirect policy below keeps
        // every redirect on HTTPS.
        if (! WinHttpCrackUrl (wideUrl, 0, 0, &parts) || parts.nScheme != INTERNET_SCHEME_HTTPS)
            return;

        session.reset (WinHttpOpen (L"Morvane", WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                                    WINHTTP_NO_PROXY_BYPASS, WINHTTP_FLAG_ASYNC));
        if (session == nullptr || woken == nullptr || ! keepThisModuleLoaded())
            return;

        constexpr int timeoutMs = updateRequestLimits::connectionTimeoutSeconds * 1000;
        WinHttpSetTimeouts (session.get(), timeoutMs, timeoutMs, timeoutMs, timeoutMs);

        const std::wstring host (parts.lpszHostName, parts.dwHostNameLength);
        const std::wstring path = std::wstring (parts.lpszUrlPath, parts.dwUrlPathLength)
                                + std::wstring (parts.lpszExtraInfo, parts.dwExtraInfoLength);
        connection.reset (WinHttpConnect (session.get(), host.c_str(), parts.nPort, 0));
        if (connection == nullptr)
            return;
        request = WinHttpOpenRequest (connection.get(), L"GET", path.c_str(), nullptr, WINHTTP_NO_REFERER,
                                      WINHTTP_DEFAULT_ACCEPT_TYPES, WINHTTP_FLAG_SECURE);
        if (request == nullptr)
            return;

        DWORD policy = WINHTTP_OPTION_REDIRECT_POLICY_DISALLOW_HTTPS_TO_HTTP;
        WinHttpSetOption (request, WINHTTP_OPTION_REDIRECT_POLICY, &policy, sizeof (policy));
        DWORD redirects = updateRequestLimits::maxRedirects;
        WinHttpSetOption (request, WINHTTP_OPTION_MAX_HTTP_AUTOMATIC_REDIRECTS, &redirects, sizeof (redirects));
        // With certificates of its own the request checks that the server presents one of them,
        // byte for byte, instead of asking for a chain to a root the system trusts and a matching
        // name (which Wine cannot match to an IP address).
        if (! pinned.empty())
        {
            DWORD flags = SECURITY_FLAG_IGNORE_UNKNOWN_CA | SECURITY_FLAG_IGNORE_CERT_CN_INVALID;
            WinHttpSetOption (request, WINHTTP_OPTION_SECURITY_FLAGS, &flags, sizeof (flags));
        }

        auto owned = std::make_unique<Progress>();
        if (owned->answered == nullptr)
            return;
        auto* context = owned.get();
        if (! WinHttpSetOption (request, WINHTTP_OPTION_CONTEXT_VALUE, &context, sizeof (context))
            || WinHttpSetStatusCallback (request, onProgress,
                                         WINHTTP_CALLBACK_FLAG_ALL_COMPLETIONS | WINHTTP_CALLBACK_FLAG_HANDLES, 0)
                   == WINHTTP_INVALID_STATUS_CALLBACK)
            return;
        // From here the handle owns it.
        progress = owned.release();
        sent = WinHttpSendRequest (request, WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0, 0);
    }

    ~Native()
    {
        closeRequest();
        // The connection and the session after the request: WinHTTP keeps a parent for as long as
        // a child in flight needs it.
        connection.reset();
        session.reset();
    }

    std::optional<long> run (const std::atomic<bool>& cancelled)
    {
        if (! sent)
            return {};

        const HANDLE events[] = { progress->answered.get(), woken.get() };
        const auto start = juce::Time::getMillisecondCounter();
        while (! cancelled.load() && juce::Time::getMillisecondCounter() - start < (juce::uint32) answerDeadlineMs)
        {
            // The connection's own time-outs end every stalled step; this wait only comes back to
            // look at the cancellation.
            if (WaitForMultipleObjects (2, events, FALSE, updateRequestLimits::cancellationCheckMs) == WAIT_OBJECT_0)
                return progress->headersArrived.load() ? finalStatus() : std::nullopt;
            ResetEvent (woken.get());
        }
        return {};
    }

    void wake() { SetEvent (woken.get()); }

private:
    std::optional<long> finalStatus()
    {
        if (! pinned.empty() && ! serverCertificateIsPinned())
            return {};
        DWORD status = 0, size = sizeof (status);
        if (! WinHttpQueryHeaders (request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                                   WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX)
            || status == 0)
            return {};
        return (long) status;
    }

    bool serverCertificateIsPinned()
    {
        PCCERT_CONTEXT certificate = nullptr;
        DWORD size = sizeof (certificate);
        if (! WinHttpQueryOption (request, WINHTTP_OPTION_SERVER_CERT_CONTEXT, &certificate, &size)
            || certificate == nullptr)
            return false;
        const Certificate presented (certificate->pbCertEncoded,
                                     certificate->pbCertEncoded + certificate->cbCertEncoded);
        CertFreeCertificateContext (certificate);
        return std::find (pinned.begin(), pinned.end(), presented) != pinned.end();
    }

    // Closing returns at once; the progress goes with the handle's last notification.
    void closeRequest()
    {
        if (request != nullptr)
            WinHttpCloseHandle (std::exchange (request, nullptr));
    }

    std::vector<Certificate> pinned;
    Event woken = makeEvent();
    Handle session, connection;
    HINTERNET request = nullptr;
    Progress* progress = nullptr;
    bool sent = false;
};

UpdateRequest::UpdateRequest (const juce::String& url, const juce::File& trustedCertificates)
    : native (std::make_unique<Native> (url, trustedCertificates))
{
}

UpdateRequest::~UpdateRequest() = default;

std::optional<long> UpdateRequest::run (const std::atomic<bool>& cancelled)
{
    return native->run (cancelled);
}

void UpdateRequest::wake()
{
    native->wake();
}
