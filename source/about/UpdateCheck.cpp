/*
 * Builds the update and web-page addresses and runs each update check on a thread of its own. Each
 * thread makes a request, registers it in a Cancellation it shares with the checker, runs it until
 * it ends or is cancelled, and stores whether the status was 202 in the caller's flag. start first
 * joins the threads that have set finished. The destructor cancels every check and then joins them
 * all, so no thread outlives the checker.
 */
#include "UpdateCheck.h"

#include "UpdateRequest.h"

#include <algorithm>
#include <mutex>

namespace
{
constexpr auto updateHost = MORVANE_UPDATE_HOST;
constexpr auto updatePath = "/morvane_update.php";
constexpr int releaseAnnouncedStatus = 202;

juce::String siteRoot()
{
    return juce::String ("https://") + updateHost;
}
} // namespace

// What the checker and one check's thread share: whether the check is to stop, and the request to
// wake when it is.
struct UpdateChecker::Cancellation
{
    std::mutex mutex;
    std::atomic<bool> cancelled { false };
    std::atomic<bool> finished { false };
    // Set only while the request lives on the check's thread, and read or written only under the
    // mutex.
    UpdateRequest* request = nullptr;

    void cancel()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        // Setting this before the request is attached still stops the check, because run tests the
        // flag before its first transfer.
        cancelled.store (true);
        if (request != nullptr)
            request->wake();
    }

    void attach (UpdateRequest* newRequest)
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
    UpdateRequest request (url, trustedCertificates);
    cancellation.attach (&request);
    const auto status = request.run (cancellation.cancelled);
    // Detached under the mutex before the request is destroyed, so cancel() cannot wake a
    // destroyed request.
    cancellation.attach (nullptr);

    // A check cancelled after its answer arrived leaves the flag alone.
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
    // All checks are cancelled before any join, so their waits end together rather than one after
    // another.
    for (auto& check : checks)
        check.cancellation->cancel();
    for (auto& check : checks)
        check.thread.join();
}

void UpdateChecker::start (std::shared_ptr<std::atomic<bool>> updateAvailable, juce::String url,
                           juce::File trustedCertificates)
{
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
    // Unfinished checks move to the front in their order; each one from `ended` on has returned
    // from its work and is joined and erased. A check that finishes after this waits for the next
    // call.
    const auto ended = std::stable_partition (
        checks.begin(), checks.end(), [] (const Check& check) { return ! check.cancellation->finished.load(); });
    for (auto check = ended; check != checks.end(); ++check)
        check->thread.join();
    checks.erase (ended, checks.end());
}
