// The Windows build's update check (WinHTTP) against real HTTPS endpoints on loopback: this Linux
// program serves them and runs the Windows build's update-probe under Wine for each case. It is
// run by the Windows build's suite, which names the probe (MORVANE_UPDATE_PROBE) and the Wine
// launcher (MORVANE_WINE_RUN).
#include "LoopbackEndpoint.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

namespace
{
using morvane::test::LoopbackCertificate;
using morvane::test::LoopbackEndpoint;

constexpr auto checkTarget = "/morvane_update.php?v=1.0.6";
constexpr auto movedTarget = "/old_update.php";
// Wine starts a program in a second or two on an idle machine, many more on a busy one.
constexpr int probeTimeoutMs = 120000;
// As on Linux: what is left once the network's time-outs are out of the way is scheduling.
constexpr int goneAtOnceMs = 900;

struct Probe
{
    bool ran = false;
    juce::String output;
};

juce::String windowsPath (const std::string& path)
{
    return "Z:" + juce::String (path);
}

// Starts the probe for one check of `url`; `certificate` empty leaves the system's trust alone.
bool startProbe (juce::ChildProcess& child, const std::string& url, const std::string& certificate, bool flagBefore,
                 const juce::String& leaveWhen = {})
{
    // The endpoints are reached directly, as the Linux tests reach theirs. Wine's WinHTTP takes its
    // proxy from http_proxy and knows no no_proxy, so the probe runs without the offline proxy the
    // suite names for everything else.
    juce::StringArray command { "env",
                                "-u",
                                "http_proxy",
                                "-u",
                                "https_proxy",
                                "-u",
                                "HTTP_PROXY",
                                "-u",
                                "HTTPS_PROXY",
                                juce::SystemStats::getEnvironmentVariable ("MORVANE_WINE_RUN", {}),
                                juce::SystemStats::getEnvironmentVariable ("MORVANE_UPDATE_PROBE", {}),
                                url,
                                certificate.empty() ? "-" : windowsPath (certificate),
                                flagBefore ? "1" : "0" };
    if (leaveWhen.isNotEmpty())
        command.addArray ({ "--leave-when", leaveWhen });
    return child.start (command, juce::ChildProcess::wantStdOut);
}

// What the probe printed once it ended (nothing ran when `ran` is false).
Probe finish (juce::ChildProcess& child)
{
    Probe result;
    // Read while it runs: a child that fills the pipe would otherwise never end.
    result.output = child.readAllProcessOutput().removeCharacters ("\r").trim();
    result.ran = child.waitForProcessToFinish (probeTimeoutMs) && child.getExitCode() == 0;
    return result;
}

Probe probe (const std::string& url, const std::string& certificate, bool flagBefore)
{
    juce::ChildProcess child;
    if (! startProbe (child, url, certificate, flagBefore))
        return {};
    return finish (child);
}

std::string replyWithStatus (int status, const std::string& target)
{
    return target == movedTarget ? LoopbackEndpoint::redirectReply (checkTarget)
                                 : LoopbackEndpoint::statusReply (status);
}

class WindowsUpdateCheck : public testing::Test
{
protected:
    void SetUp() override
    {
        if (juce::SystemStats::getEnvironmentVariable ("MORVANE_UPDATE_PROBE", {}).isEmpty())
            GTEST_SKIP() << "run by the Windows build's suite (./run test --windows)";
    }

    const std::string trusted = LoopbackCertificate::get().certificateFile();
};
} // namespace

TEST_F (WindowsUpdateCheck, FlagFollowsTheFinalStatusOverHttpsOnly)
{
    struct Case
    {
        const char* name;
        int status;
        const char* target;
        bool flagBefore;
        const char* output;
        size_t requests;
    };
    const Case cases[] = {
        { "announced", 202, checkTarget, false, "flag 1", 1 },
        { "current", 200, checkTarget, true, "flag 0", 1 },
        { "missing", 404, checkTarget, true, "flag 0", 1 },
        { "redirected", 202, movedTarget, false, "flag 1", 2 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        LoopbackEndpoint endpoint ([&] (const std::string& target) { return replyWithStatus (c.status, target); });
        const auto run = probe (endpoint.url (c.target), trusted, c.flagBefore);
        ASSERT_TRUE (run.ran);
        EXPECT_EQ (run.output, c.output);
        const auto requests = endpoint.receivedRequestLines();
        ASSERT_EQ (requests.size(), c.requests) << "one request per hop, never retried";
        EXPECT_EQ (requests.back(), std::string ("GET ") + checkTarget + " HTTP/1.1");
    }
}

TEST_F (WindowsUpdateCheck, NoAnswerWithoutHttpsOrTrustLeavesTheFlagAlone)
{
    LoopbackEndpoint secure ([] (const std::string&) { return LoopbackEndpoint::statusReply (202); });
    auto plain = LoopbackEndpoint::plain ([] (const std::string&) { return LoopbackEndpoint::statusReply (202); });
    LoopbackEndpoint downgrading ([&] (const std::string&)
                                  { return LoopbackEndpoint::redirectReply (plain.url (checkTarget)); });

    struct Case
    {
        const char* name;
        std::string url;
        std::string certificate;
    };
    const Case cases[] = {
        { "plain HTTP", plain.url (checkTarget), trusted },
        { "redirect to plain HTTP", downgrading.url (checkTarget), trusted },
        { "certificate the system does not trust", secure.url (checkTarget), "" },
        { "nothing listening", "https://127.0.0.1:" + std::to_string (LoopbackEndpoint::closedPort()) + checkTarget,
          trusted },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        for (const bool flagBefore : { false, true })
        {
            const auto run = probe (c.url, c.certificate, flagBefore);
            ASSERT_TRUE (run.ran);
            EXPECT_EQ (run.output, flagBefore ? "flag 1" : "flag 0");
        }
    }
    EXPECT_TRUE (plain.receivedRequestLines().empty()) << "nothing is ever sent in the clear";
}

TEST_F (WindowsUpdateCheck, CheckerGoesAtOnceWhileTheReplyIsHeld)
{
    LoopbackEndpoint held ([] (const std::string&) { return LoopbackEndpoint::statusReply (202); }, true);
    const juce::TemporaryFile signal;
    juce::ChildProcess child;
    ASSERT_TRUE (startProbe (child, held.url (checkTarget), trusted, false,
                             windowsPath (signal.getFile().getFullPathName().toStdString())));
    ASSERT_TRUE (held.waitForRequests (1, std::chrono::milliseconds (probeTimeoutMs)));
    ASSERT_TRUE (signal.getFile().create());
    const auto run = finish (child);
    held.release();
    ASSERT_TRUE (run.ran) << run.output;
    const auto milliseconds = run.output.fromFirstOccurrenceOf ("left in ", false, false).getIntValue();
    EXPECT_TRUE (run.output.startsWith ("left in ")) << run.output;
    EXPECT_LT (milliseconds, goneAtOnceMs) << run.output;
    EXPECT_TRUE (run.output.endsWith ("flag 0")) << "a cancelled check leaves the flag alone: " << run.output;
}
