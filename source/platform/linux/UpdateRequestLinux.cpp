#include "UpdateRequest.h"

// The bit-mask protocol options are deprecated from libcurl 7.85 on, but older libcurls know no other.
#define CURL_DISABLE_DEPRECATION 1
#include <curl/curl.h>
#include <dlfcn.h>

namespace
{
// libcurl resolves host names on threads of its own, which it leaves to finish when a request is
// cancelled. Those threads run libcurl's code, so libcurl stays loaded for the life of the process
// even if the host unloads the plug-in that brought it in.
void keepNetworkLibraryLoaded()
{
    static const void* const pinned = []() -> void*
    {
        Dl_info library {};
        if (dladdr (reinterpret_cast<void*> (&curl_multi_init), &library) == 0 || library.dli_fname == nullptr)
            return nullptr;
        return dlopen (library.dli_fname, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
    }();
    juce::ignoreUnused (pinned);
}

// Only the status matters: the body is not read, and the transfer is stopped at its first byte.
size_t stopAtTheBody (char*, size_t, size_t, void*)
{
    return 0;
}

// HTTPS alone, for the request and every redirect: libcurl would otherwise follow a redirect to
// plain HTTP, or to FTP and other schemes, to whatever host and port it names. libcurl before 7.85
// refuses the text options, and takes the same restriction as bit masks; false when neither holds.
bool restrictToHttps (CURL* easy)
{
    if (curl_easy_setopt (easy, CURLOPT_PROTOCOLS_STR, "https") == CURLE_OK
        && curl_easy_setopt (easy, CURLOPT_REDIR_PROTOCOLS_STR, "https") == CURLE_OK)
        return true;
    return curl_easy_setopt (easy, CURLOPT_PROTOCOLS, long { CURLPROTO_HTTPS }) == CURLE_OK
        && curl_easy_setopt (easy, CURLOPT_REDIR_PROTOCOLS, long { CURLPROTO_HTTPS }) == CURLE_OK;
}

// One GET through libcurl's multi interface, whose wait another thread can interrupt.
} // namespace

struct UpdateRequest::Native
{
    Native (const juce::String& url, const juce::File& trustedCertificates)
        : easy (curl_easy_init()), multi (curl_multi_init())
    {
        if (easy == nullptr || multi == nullptr)
            return;
        // A request that cannot be made exactly as meant (a libcurl that refuses an option) is not
        // sent at all: the check then fails, as it does offline.
        const bool configured =
            restrictToHttps (easy) && curl_easy_setopt (easy, CURLOPT_URL, url.toRawUTF8()) == CURLE_OK
            && (trustedCertificates == juce::File()
                || curl_easy_setopt (easy, CURLOPT_CAINFO, trustedCertificates.getFullPathName().toRawUTF8())
                       == CURLE_OK)
            && curl_easy_setopt (easy, CURLOPT_HTTPGET, 1L) == CURLE_OK
            && curl_easy_setopt (easy, CURLOPT_FOLLOWLOCATION, 1L) == CURLE_OK
            && curl_easy_setopt (easy, CURLOPT_MAXREDIRS, long { updateRequestLimits::maxRedirects }) == CURLE_OK
            && curl_easy_setopt (easy, CURLOPT_CONNECTTIMEOUT, long { updateRequestLimits::connectionTimeoutSeconds })
                   == CURLE_OK
            && curl_easy_setopt (easy, CURLOPT_LOW_SPEED_LIMIT, long { updateRequestLimits::lowSpeedBytesPerSecond })
                   == CURLE_OK
            && curl_easy_setopt (easy, CURLOPT_LOW_SPEED_TIME, long { updateRequestLimits::connectionTimeoutSeconds })
                   == CURLE_OK
            && curl_easy_setopt (easy, CURLOPT_NOSIGNAL, 1L) == CURLE_OK
            && curl_easy_setopt (easy, CURLOPT_WRITEFUNCTION, stopAtTheBody) == CURLE_OK;
        if (! configured)
            return;
        added = curl_multi_add_handle (multi, easy) == CURLM_OK;
    }

    ~Native()
    {
        if (added)
            curl_multi_remove_handle (multi, easy);
        if (easy != nullptr)
            curl_easy_cleanup (easy);
        if (multi != nullptr)
            curl_multi_cleanup (multi);
    }

    std::optional<long> run (const std::atomic<bool>& cancelled)
    {
        if (! added)
            return {};

        while (! cancelled.load())
        {
            int running = 0;
            if (curl_multi_perform (multi, &running) != CURLM_OK)
                return {};
            if (running == 0)
                return finalStatus();
            if (curl_multi_poll (multi, nullptr, 0, updateRequestLimits::cancellationCheckMs, nullptr) != CURLM_OK)
                return {};
        }
        return {};
    }

    void wake() { curl_multi_wakeup (multi); }

    std::optional<long> finalStatus()
    {
        int remaining = 0;
        const CURLMsg* message = curl_multi_info_read (multi, &remaining);
        if (message == nullptr || message->msg != CURLMSG_DONE)
            return {};

        // Stopping at the body, or at one redirect too many, still leaves a status that answers.
        const auto result = message->data.result;
        if (result != CURLE_OK && result != CURLE_WRITE_ERROR && result != CURLE_TOO_MANY_REDIRECTS)
            return {};

        long status = 0;
        if (curl_easy_getinfo (easy, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK || status == 0)
            return {};
        return status;
    }

    CURL* const easy;
    CURLM* const multi;
    bool added = false;
};

UpdateRequest::UpdateRequest (const juce::String& url, const juce::File& trustedCertificates)
{
    keepNetworkLibraryLoaded();
    native = std::make_unique<Native> (url, trustedCertificates);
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
