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

// Runs update checks, each on a thread of its own. A check sends one GET to `url` over HTTPS only
// (an UpdateRequest: the platform's request, with its redirects, proxy and trust) and stores the
// answer in `updateAvailable`: true for status 202, false for any other status; when no answer
// comes the flag is left alone. Nothing is retried or reported. The thread shares ownership of the flag, so a
// window may close at any time without waiting for the network.
//
// A host may unload the plug-in's code right after the processor goes, so no check may outlive the
// checker: when it goes it cancels every check in flight, which wakes the request from its wait at
// once, and waits for the threads to end. A cancelled check leaves its flag alone.
class UpdateChecker
{
public:
    UpdateChecker() = default;
    ~UpdateChecker();
    UpdateChecker (const UpdateChecker&) = delete;
    UpdateChecker& operator= (const UpdateChecker&) = delete;

    void start (std::shared_ptr<std::atomic<bool>> updateAvailable, juce::String url,
                juce::File trustedCertificates = {});

    struct Cancellation;

private:
    struct Check
    {
        std::thread thread;
        std::shared_ptr<Cancellation> cancellation;
    };

    void joinFinishedChecks();

    std::vector<Check> checks;
};
