#include "UpdateCheck.h"

#include <thread>

namespace
{
constexpr auto updateHost = MORVANE_UPDATE_HOST;
constexpr auto updatePath = "/morvane_update.php";
constexpr int releaseAnnouncedStatus = 202;

juce::String siteRoot()
{
    return juce::String ("https://") + updateHost;
}

// Only the status matters; the body and headers are left unread and the connection is closed as
// soon as the stream goes. The framework's defaults apply otherwise: the system's connection
// time-out and up to five redirects.
void askForUpdate (std::atomic<bool>& updateAvailable, const juce::String& url)
{
    int statusCode = 0;
    juce::StringPairArray ignoredHeaders (true);
    const auto options = juce::URL::InputStreamOptions (juce::URL::ParameterHandling::inAddress)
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

void startUpdateCheck (std::shared_ptr<std::atomic<bool>> updateAvailable, juce::String url)
{
    std::thread ([flag = std::move (updateAvailable), address = std::move (url)] { askForUpdate (*flag, address); })
        .detach();
}
