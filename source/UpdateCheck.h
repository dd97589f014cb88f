#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

// The address the update check asks: this release's version on the maker's update host.
juce::String updateCheckUrl();

// The maker's web site, where a newer release can be had.
juce::String makerWebPageUrl();

// Runs update checks, each on a thread of its own. A check asks `url` whether a newer release
// exists and stores the answer in `updateAvailable`: true for status 202, false for any other
// status; when no connection can be made the flag is left alone. Nothing is retried or reported.
// The thread shares ownership of the flag, so a window may close at any time without waiting for
// the network. The checker itself waits for its checks when it goes: a check must never outlive the
// plug-in's code, which a host (or the build's LV2 metadata tool) may unload right after.
class UpdateChecker
{
public:
    UpdateChecker() = default;
    ~UpdateChecker();
    UpdateChecker (const UpdateChecker&) = delete;
    UpdateChecker& operator= (const UpdateChecker&) = delete;

    void start (std::shared_ptr<std::atomic<bool>> updateAvailable, juce::String url);

private:
    struct Check
    {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> finished;
    };

    void joinFinishedChecks();

    std::vector<Check> checks;
};
