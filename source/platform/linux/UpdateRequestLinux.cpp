#include "UpdateRequest.h"

// The bit-mask protocol options are deprecated from libcurl 7.85 on, but older libcurls know no other.
#define CURL_DISABLE_DEPRECATION 1
#include <curl/curl.h>
#include <dlfcn.h>

namespace
{
// libcurl is loaded when a check first runs, not linked: it serves only the update check, and a
// system without it (or with it under another name than Debian's) must still load the plug-in,
// which then simply shows no badge. The library stays loaded for the life of the process: it
// resolves host names on threads of its own, which it leaves to finish when a request is cancelled,
// even if the host unloads the plug-in that brought it in.
struct Curl
{
    CURL* (*easyInit)();
    CURLcode (*easySetopt) (CURL*, CURLoption, ...);
    CURLcode (*easyGetinfo) (CURL*, CURLINFO, ...);
    void (*easyCleanup) (CURL*);
    CURLM* (*multiInit)();
    CURLMcode (*multiAddHandle) (CURLM*, CURL*);
    CURLMcode (*multiRemoveHandle) (CURLM*, CURL*);
    CURLMcode (*multiCleanup) (CURLM*);
    CURLMcode (*multiPerform) (CURLM*, int*);
    CURLMcode (*multiPoll) (CURLM*, curl_waitfd[], unsigned int, int, int*);
    CURLMcode (*multiWakeup) (CURLM*);
    CURLMsg* (*multiInfoRead) (CURLM*, int*);
};

template <typename Function>
bool resolve (void* library, const char* name, Function& function)
{
    function = reinterpret_cast<Function> (dlsym (library, name));
    return function != nullptr;
}

// The names libcurl 4 goes by: Debian's GnuTLS build, then everyone's default.
const Curl* loadCurl()
{
    for (const char* name : { "libcurl-gnutls.so.4", "libcurl.so.4" })
    {
        void* library = dlopen (name, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
        if (library == nullptr)
            continue;
        static Curl curl {};
        // curl_multi_poll and curl_multi_wakeup came with 7.68; an older libcurl is not used.
        if (resolve (library, "curl_easy_init", curl.easyInit) && resolve (library, "curl_easy_setopt", curl.easySetopt)
            && resolve (library, "curl_easy_getinfo", curl.easyGetinfo)
            && resolve (library, "curl_easy_cleanup", curl.easyCleanup)
            && resolve (library, "curl_multi_init", curl.multiInit)
            && resolve (library, "curl_multi_add_handle", curl.multiAddHandle)
            && resolve (library, "curl_multi_remove_handle", curl.multiRemoveHandle)
            && resolve (library, "curl_multi_cleanup", curl.multiCleanup)
            && resolve (library, "curl_multi_perform", curl.multiPerform)
            && resolve (library, "curl_multi_poll", curl.multiPoll)
            && resolve (library, "curl_multi_wakeup", curl.multiWakeup)
            && resolve (library, "curl_multi_info_read", curl.multiInfoRead))
            return &curl;
        dlclose (library);
    }
    return nullptr;
}

const Curl* curl()
{
    static const Curl* const loaded = loadCurl();
    return loaded;
}

// Only the status matters: the body is not read, and the transfer is stopped at its first byte.
size_t stopAtTheBody (char*, size_t, size_t, void*)
{
    return 0;
}

// HTTPS alone, for the request and every redirect: libcurl would otherwise follow a redirect to
// plain HTTP, or to FTP and other schemes, to whatever host and port it names. libcurl before 7.85
// refuses the text options, and takes the same restriction as bit masks; false when neither holds.
bool restrictToHttps (const Curl& curl, CURL* easy)
{
    if (curl.easySetopt (easy, CURLOPT_PROTOCOLS_STR, "https") == CURLE_OK
        && curl.easySetopt (easy, CURLOPT_REDIR_PROTOCOLS_STR, "https") == CURLE_OK)
        return true;
    return curl.easySetopt (easy, CURLOPT_PROTOCOLS, long { CURLPROTO_HTTPS }) == CURLE_OK
        && curl.easySetopt (easy, CURLOPT_REDIR_PROTOCOLS, long { CURLPROTO_HTTPS }) == CURLE_OK;
}

// One GET through libcurl's multi interface, whose wait another thread can interrupt.
} // namespace

struct UpdateRequest::Native
{
    // Nothing is sent without libcurl: the check then fails, as it does offline.
    Native (const Curl* library, const juce::String& url, const juce::File& trustedCertificates)
        : curl (library), easy (curl != nullptr ? curl->easyInit() : nullptr),
          multi (curl != nullptr ? curl->multiInit() : nullptr)
    {
        if (easy == nullptr || multi == nullptr)
            return;
        // A request that cannot be made exactly as meant (a libcurl that refuses an option) is not
        // sent at all either.
        const auto set = [this] (CURLoption option, auto value)
        { return curl->easySetopt (easy, option, value) == CURLE_OK; };
        const bool configured = restrictToHttps (*curl, easy) && set (CURLOPT_URL, url.toRawUTF8())
                             && (trustedCertificates == juce::File()
                                 || set (CURLOPT_CAINFO, trustedCertificates.getFullPathName().toRawUTF8()))
                             && set (CURLOPT_HTTPGET, 1L) && set (CURLOPT_FOLLOWLOCATION, 1L)
                             && set (CURLOPT_MAXREDIRS, long { updateRequestLimits::maxRedirects })
                             && set (CURLOPT_CONNECTTIMEOUT, long { updateRequestLimits::connectionTimeoutSeconds })
                             && set (CURLOPT_LOW_SPEED_LIMIT, long { updateRequestLimits::lowSpeedBytesPerSecond })
                             && set (CURLOPT_LOW_SPEED_TIME, long { updateRequestLimits::connectionTimeoutSeconds })
                             && set (CURLOPT_NOSIGNAL, 1L) && set (CURLOPT_WRITEFUNCTION, &stopAtTheBody);
        if (! configured)
            return;
        added = curl->multiAddHandle (multi, easy) == CURLM_OK;
    }

    ~Native()
    {
        if (added)
            curl->multiRemoveHandle (multi, easy);
        if (easy != nullptr)
            curl->easyCleanup (easy);
        if (multi != nullptr)
            curl->multiCleanup (multi);
    }

    std::optional<long> run (const std::atomic<bool>& cancelled)
    {
        if (! added)
            return {};

        while (! cancelled.load())
        {
            int running = 0;
            if (curl->multiPerform (multi, &running) != CURLM_OK)
                return {};
            if (running == 0)
                return finalStatus();
            if (curl->multiPoll (multi, nullptr, 0, updateRequestLimits::cancellationCheckMs, nullptr) != CURLM_OK)
                return {};
        }
        return {};
    }

    void wake()
    {
        if (multi != nullptr)
            curl->multiWakeup (multi);
    }

    std::optional<long> finalStatus()
    {
        int remaining = 0;
        const CURLMsg* message = curl->multiInfoRead (multi, &remaining);
        if (message == nullptr || message->msg != CURLMSG_DONE)
            return {};

        // Stopping at the body, or at one redirect too many, still leaves a status that answers.
        const auto result = message->data.result;
        if (result != CURLE_OK && result != CURLE_WRITE_ERROR && result != CURLE_TOO_MANY_REDIRECTS)
            return {};

        long status = 0;
        if (curl->easyGetinfo (easy, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK || status == 0)
            return {};
        return status;
    }

    const Curl* const curl;
    CURL* const easy;
    CURLM* const multi;
    bool added = false;
};

UpdateRequest::UpdateRequest (const juce::String& url, const juce::File& trustedCertificates)
    : native (std::make_unique<Native> (curl(), url, trustedCertificates))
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
