#include "UpdateCheck.h"

#include <curl/curl.h>
#include <dlfcn.h>

#include <algorithm>
#include <mutex>
#include <optional>

namespace
{
constexpr auto updateHost = MORVANE_UPDATE_HOST;
constexpr auto updatePath = "/morvane_update.php";
constexpr int releaseAnnouncedStatus = 202;
constexpr long maxRedirects = 5;
// The system's default connection time-out is minutes; a connection that is not made, or that
// then carries less than 100 bytes a second, is given up after this.
constexpr long connectionTimeoutSeconds = 10;
constexpr long lowSpeedBytesPerSecond = 100;
// How long one wait for the network may last before the check looks at its cancellation again;
// a cancellation wakes the wait at once, so this only bounds a lost wake-up.
constexpr int waitMs = 1000;

juce::String siteRoot()
{
    return juce::String ("https://") + updateHost;
}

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

// One GET through libcurl's multi interface, whose wait another thread can interrupt.
class Request
{
public:
    Request (const juce::String& url, const juce::File& trustedCertificates)
        : easy (curl_easy_init()), multi (curl_multi_init())
    {
        if (easy == nullptr || multi == nullptr)
            return;
        curl_easy_setopt (easy, CURLOPT_URL, url.toRawUTF8());
        // HTTPS alone, for the request and every redirect: libcurl would otherwise follow a redirect
        // to plain HTTP, or to FTP and other schemes, to whatever host and port it names.
        curl_easy_setopt (easy, CURLOPT_PROTOCOLS_STR, "https");
        curl_easy_setopt (easy, CURLOPT_REDIR_PROTOCOLS_STR, "https");
        if (trustedCertificates != juce::File())
            curl_easy_setopt (easy, CURLOPT_CAINFO, trustedCertificates.getFullPathName().toRawUTF8());
        curl_easy_setopt (easy, CURLOPT_HTTPGET, 1L);
        curl_easy_setopt (easy, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt (easy, CURLOPT_MAXREDIRS, maxRedirects);
        curl_easy_setopt (easy, CURLOPT_CONNECTTIMEOUT, connectionTimeoutSeconds);
        curl_easy_setopt (easy, CURLOPT_LOW_SPEED_LIMIT, lowSpeedBytesPerSecond);
        curl_easy_setopt (easy, CURLOPT_LOW_SPEED_TIME, connectionTimeoutSeconds);
        curl_easy_setopt (easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt (easy, CURLOPT_WRITEFUNCTION, stopAtTheBody);
        added = curl_multi_add_handle (multi, easy) == CURLM_OK;
    }

    ~Request()
    {
        if (added)
            curl_multi_remove_handle (multi, easy);
        if (easy != nullptr)
            curl_easy_cleanup (easy);
        if (multi != nullptr)
            curl_multi_cleanup (multi);
    }

    Request (const Request&) = delete;
    Request& operator= (const Request&) = delete;

    // The final status, or nothing when no answer came or the request was cancelled.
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
            if (curl_multi_poll (multi, nullptr, 0, waitMs, nullptr) != CURLM_OK)
                return {};
        }
        return {};
    }

    // Safe from any thread while run() waits.
    void wake() { curl_multi_wakeup (multi); }

private:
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
} // namespace

// What the checker and one check's thread share: whether the check is to stop, and the request to
// wake when it is.
struct UpdateChecker::Cancellation
{
    std::mutex mutex;
    std::atomic<bool> cancelled { false };
    std::atomic<bool> finished { false };
    Request* request = nullptr;

    void cancel()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        cancelled.store (true);
        if (request != nullptr)
            request->wake();
    }

    void attach (Request* newRequest)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        request = newRequest;
    }
};

namespace
{
void askForUpdate (std::atomic<bool>& updateAvailable, const juce::String& url, const juce::File& trustedCertificates,
                   UpdateChecker::Cancellation& cancellation)
{
    Request request (url, trustedCertificates);
    cancellation.attach (&request);
    const auto status = request.run (cancellation.cancelled);
    cancellation.attach (nullptr);

    if (status.has_value() && ! cancellation.cancelled.load())
        updateAvailable.store (*status == releaseAnnouncedStatus, std::memory_order_relaxed);
}
} // namespace

juce::String updateCheckUrl()
{
    return siteRoot() + updatePath + "?v=" + JucePlugin_VersionString;
}

juce::String makerWebPageUrl()
{
    return siteRoot() + "/";
}

UpdateChecker::~UpdateChecker()
{
    for (auto& check : checks)
        check.cancellation->cancel();
    for (auto& check : checks)
        check.thread.join();
}

void UpdateChecker::start (std::shared_ptr<std::atomic<bool>> updateAvailable, juce::String url,
                           juce::File trustedCertificates)
{
    keepNetworkLibraryLoaded();
    joinFinishedChecks();
    auto cancellation = std::make_shared<Cancellation>();
    checks.push_back ({ std::thread (
                            [flag = std::move (updateAvailable), address = std::move (url),
                             trusted = std::move (trustedCertificates), cancellation]
                            {
                                askForUpdate (*flag, address, trusted, *cancellation);
                                cancellation->finished.store (true);
                            }),
                        cancellation });
}

// A window opened many times leaves as many ended checks; their threads are released here.
void UpdateChecker::joinFinishedChecks()
{
    const auto ended = std::stable_partition (
        checks.begin(), checks.end(), [] (const Check& check) { return ! check.cancellation->finished.load(); });
    for (auto check = ended; check != checks.end(); ++check)
        check->thread.join();
    checks.erase (ended, checks.end());
}
