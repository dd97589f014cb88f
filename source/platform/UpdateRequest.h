#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>
#include <optional>

namespace updateRequestLimits
{
constexpr int maxRedirects = 5;
// The system's default connection time-out is minutes; a connection that is not made, or that then
// carries less than 100 bytes a second, is given up after this.
constexpr int connectionTimeoutSeconds = 10;
constexpr int lowSpeedBytesPerSecond = 100;
// How long one wait for the network may last before the request looks at its cancellation again;
// wake() ends the wait at once, so this only bounds a lost wake-up.
constexpr int cancellationCheckMs = 1000;
} // namespace updateRequestLimits

// One GET over HTTPS alone, for the request and every redirect (at most five), through whatever
// proxy the system names (the environment's on Linux, WinHTTP's on Windows). The server must
// present a certificate the system trusts, or, when `trustedCertificates` names a PEM file, one of
// the certificates in it instead (on Windows exactly one of them, whatever name it carries). A
// connection that is not made within ten seconds, or that then carries less than 100 bytes a second
// for ten seconds, is given up (on Windows, which has no lowest speed, each step after ten seconds
// and the answer after thirty). Only the status is read. One implementation per platform.
class UpdateRequest
{
public:
    UpdateRequest (const juce::String& url, const juce::File& trustedCertificates);
    ~UpdateRequest();
    UpdateRequest (const UpdateRequest&) = delete;
    UpdateRequest& operator= (const UpdateRequest&) = delete;

    // The final status, or nothing when no answer came or the request was cancelled. Returns soon
    // after `cancelled` is set and wake() is called.
    std::optional<long> run (const std::atomic<bool>& cancelled);

    // Safe from any thread while run() waits.
    void wake();

    struct Native;

private:
    std::unique_ptr<Native> native;
};
