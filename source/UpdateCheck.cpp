#include "UpdateCheck.h"

#include <algorithm>
#include <thread>

namespace
{
constexpr auto updateHost = MORVANE_UPDATE_HOST;
constexpr auto updatePath = "/morvane_update.php";
constexpr int releaseAnnouncedStatus = 202;
// The system's default connection time-out is minutes; whoever closes the plug-in waits for a
// pending check, so an unanswered connection is given up after this.
constexpr int connectionTimeoutMs = 10000;

juce::String siteRoot()
{
    return juce::String ("https://") + updateHost;
}

// Only the status matters; the body and headers are left unread and the connection is closed as
// soon as the stream goes. Up to five redirects are followed (the framework's default).
void askForUpdate (std::atomic<bool>& updateAvailable, const juce::String& url)
{
    int statusCode = 0;
    juce::StringPairArray ignoredHeaders (true);
    const auto options = juce::URL::InputStreamOptions (juce::URL::ParameterHandling::inAddress)
                             .withConnectionTimeoutMs (connectionTimeoutMs)
                             .withStatusCode (&statusCode)
                             .withResponseHeaders (&ignoredHeaders);

    if (juce::URL (url).createInputStream (options) != nullptr)
        updateAvailable.store (statusCode == releaseAnnouncedStatus, std::memory_order_relaxed);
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
        check.thread.join();
}

void UpdateChecker::start (std::shared_ptr<std::atomic<bool>> updateAvailable, juce::String url)
{
    joinFinishedChecks();
    auto finished = std::make_shared<std::atomic<bool>> (false);
    checks.push_back ({ std::thread (
                            [flag = std::move (updateAvailable), address = std::move (url), finished]
                            {
                                askForUpdate (*flag, address);
                                finished->store (true);
                            }),
                        finished });
}

// A window opened many times leaves as many ended checks; their threads are released here.
void UpdateChecker::joinFinishedChecks()
{
    const auto ended = std::stable_partition (checks.begin(), checks.end(),
                                              [] (const Check& check) { return ! check.finished->load(); });
    for (auto check = ended; check != checks.end(); ++check)
        check->thread.join();
    checks.erase (ended, checks.end());
}
