#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>

// The address the update check asks: this release's version on the maker's update host.
juce::String updateCheckUrl();

// The maker's web site, where a newer release can be had.
juce::String makerWebPageUrl();

// Asks `url` on a detached thread whether a newer release exists and stores the answer in
// `updateAvailable`: true for status 202, false for any other status. When no connection can be
// made the flag is left alone. Nothing is retried or reported. The thread shares ownership of the
// flag, so whoever started it may go away at any time without waiting for the network.
void startUpdateCheck (std::shared_ptr<std::atomic<bool>> updateAvailable, juce::String url);
