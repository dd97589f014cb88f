#include "LoopbackEndpoint.h"
#include "PluginProcessor.h"
#include "ScopedEnvironment.h"
#include "UpdateCheck.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>

namespace
{
using morvane::test::LoopbackCertificate;
using morvane::test::LoopbackEndpoint;
using morvane::test::ScopedEnvironment;
using namespace std::chrono_literals;
using Flag = std::shared_ptr<std::atomic<bool>>;

constexpr auto checkTarget = "/morvane_update.php?v=1.0.6";
constexpr auto movedTarget = "/old_update.php";
constexpr auto timeout = 10s;
// A processor that waited for the network would take the network's 10 s time-outs, and one whose
// cancellation missed the wait it meant to wake up to a second more; what is left is the machine's
// own scheduling, which on a busy machine reaches a few hundred milliseconds.
constexpr auto goneAtOnce = 900ms;

// The flag's other owner is the worker: once the count drops back, the check has finished.
bool waitUntil (const std::function<bool()>& done)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;

    while (! done())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;

        std::this_thread::sleep_for (5ms);
    }

    return true;
}

// The loopback endpoints' certificate, which a check is told to trust as it trusts the system's.
juce::File loopbackTrust()
{
    return juce::File (LoopbackCertificate::get().certificateFile());
}

bool finishedCheck (const std::string& url, bool flagBefore)
{
    const auto flag = std::make_shared<std::atomic<bool>> (flagBefore);
    UpdateChecker checker;
    checker.start (flag, url, loopbackTrust());
    EXPECT_TRUE (waitUntil ([&] { return flag.use_count() == 1; })) << "the check never finished";
    return flag->load();
}

// The loopback endpoints of these tests are reached directly, whatever proxy the environment names
// for everything else (./run test names one on loopback; a user's shell may name a real one).
struct LoopbackBypassesProxies : testing::Environment
{
    void SetUp() override
    {
        for (const char* name : { "no_proxy", "NO_PROXY" })
        {
            const char* old = std::getenv (name);
            const std::string others = old != nullptr && *old != 0 ? std::string (old) + "," : "";
            setenv (name, (others + "127.0.0.1,localhost").c_str(), 1);
        }
    }
};
const auto* const loopbackDirect = testing::AddGlobalTestEnvironment (new LoopbackBypassesProxies);

std::string replyWithStatus (int status, const std::string& target)
{
    return target == movedTarget ? LoopbackEndpoint::redirectReply (checkTarget)
                                 : LoopbackEndpoint::statusReply (status);
}
} // namespace

TEST (UpdateCheck, AsksTheMakersHostForThisVersionAndOpensItsRootPage)
{
    EXPECT_EQ (updateCheckUrl(), "https://" MORVANE_UPDATE_HOST "/morvane_update.php?v=1.0.6");
    EXPECT_EQ (makerWebPageUrl(), "https://" MORVANE_UPDATE_HOST "/");
}

TEST (UpdateCheck, FlagFollowsTheFinalStatusOfOneGet)
{
    struct Case
    {
        int status;
        const char* target;
        bool flagBefore;
        bool flagAfter;
        size_t requests;
    };
    const Case cases[] = {
        { 202, checkTarget, false, true, 1 },
        { 200, checkTarget, false, false, 1 },
        { 404, checkTarget, false, false, 1 },
        { 200, checkTarget, true, false, 1 }, // a reply, whatever it was, is the answer
        { 202, movedTarget, false, true, 2 }, // redirects are followed to the final status
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.status) + " at " + c.target);
        LoopbackEndpoint endpoint ([&] (const std::string& target) { return replyWithStatus (c.status, target); });

        EXPECT_EQ (finishedCheck (endpoint.url (c.target), c.flagBefore), c.flagAfter);

        const auto requests = endpoint.receivedRequestLines();
        ASSERT_EQ (requests.size(), c.requests) << "one request per hop, never retried";
        EXPECT_EQ (requests.back(), std::string ("GET ") + checkTarget + " HTTP/1.1");
    }
}

TEST (UpdateCheck, UnreachableEndpointLeavesTheFlagAlone)
{
    for (const bool flagBefore : { false, true })
    {
        const auto url = "https://127.0.0.1:" + std::to_string (LoopbackEndpoint::closedPort()) + checkTarget;
        EXPECT_EQ (finishedCheck (url, flagBefore), flagBefore);
    }
}

TEST (UpdateCheck, OwnerMayLeaveWhileTheReplyIsPending)
{
    LoopbackEndpoint slowEndpoint ([] (const std::string&) { return LoopbackEndpoint::statusReply (202); }, true);
    auto flag = std::make_shared<std::atomic<bool>> (false);
    const std::weak_ptr<std::atomic<bool>> worker = flag;

    UpdateChecker checker;
    checker.start (flag, slowEndpoint.url (checkTarget), loopbackTrust());
    ASSERT_TRUE (slowEndpoint.waitForRequests (1, timeout));

    flag.reset(); // the window closes without waiting for the network
    EXPECT_FALSE (worker.expired());

    slowEndpoint.release();
    EXPECT_TRUE (waitUntil ([&] { return worker.expired(); })) << "the late answer went nowhere and the worker ended";
}

// The check speaks HTTPS and nothing else: a request or a redirect that names another scheme goes
// nowhere (libcurl would log in to an FTP server anonymously, wherever the redirect points), and
// leaves the flag as it was; a redirect to another HTTPS address is followed.
TEST (UpdateCheck, OnlyHttpsIsAskedOrFollowed)
{
    auto elsewhere = LoopbackEndpoint::plain ([] (const std::string&) { return LoopbackEndpoint::statusReply (202); });
    LoopbackEndpoint secureElsewhere ([] (const std::string&) { return LoopbackEndpoint::statusReply (202); });
    struct Case
    {
        const char* what;
        std::string redirectTo; // empty: the check asks `elsewhere` directly, over plain HTTP
        bool flagAfter;
    };
    const Case cases[] = {
        { "plain HTTP asked", {}, false },
        { "redirect to plain HTTP", elsewhere.url (checkTarget, "http"), false },
        { "redirect to FTP", elsewhere.url ("/pub/update", "ftp"), false },
        { "redirect to another HTTPS host", secureElsewhere.url (checkTarget), true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        LoopbackEndpoint redirecting ([&] (const std::string&)
                                      { return LoopbackEndpoint::redirectReply (c.redirectTo); });
        const auto url = c.redirectTo.empty() ? elsewhere.url (checkTarget) : redirecting.url (movedTarget);
        EXPECT_EQ (finishedCheck (url, false), c.flagAfter);
        EXPECT_EQ (elsewhere.acceptedConnections(), 0u) << "nothing but HTTPS was reached";
    }
    EXPECT_EQ (secureElsewhere.receivedRequestLines().size(), 1u);
}

// Each server accepts the check's connection and then keeps the checker waiting: silent, trickling
// its headers a byte at a time, or holding back a 202 that it sends once released.
struct StalledServer
{
    const char* name;
    bool hold;
    std::chrono::milliseconds bytePause;
    bool answersAfterwards;
};
constexpr StalledServer stalledServers[] = { { "silent", true, 0ms, false },
                                             { "trickling", false, 100ms, false },
                                             { "late 202", true, 0ms, true } };

std::string trickledReply (const std::string&)
{
    return "HTTP/1.1 202 Accepted\r\nServer: trickle\r\nX-Padding: " + std::string (200, 'x')
         + "\r\nContent-Length: 0\r\n\r\n";
}

size_t threadCount()
{
    size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator ("/proc/self/task"))
        count += entry.is_directory() ? 1 : 0;
    return count;
}

// A host may unload the plug-in's code right after the processor goes, so its checks end with it,
// at once, whatever the network is doing; a check cut short shows nothing, even if a 202 comes later.
TEST (UpdateCheck, ProcessorGoesAtOnceWhileItsCheckIsStalled)
{
    juce::ScopedJuceInitialiser_GUI framework;
    for (const auto& server : stalledServers)
    {
        SCOPED_TRACE (server.name);
        LoopbackEndpoint endpoint (trickledReply, server.hold, server.bytePause);
        const auto threadsBefore = threadCount();
        auto flag = std::make_shared<std::atomic<bool>> (false);

        auto processor = std::make_unique<MorvaneAudioProcessor>();
        processor->updateChecks.start (flag, endpoint.url (checkTarget), loopbackTrust());
        ASSERT_TRUE (endpoint.waitForRequests (1, timeout));
        if (server.bytePause.count() > 0)
        {
            ASSERT_TRUE (endpoint.waitForBytesSent (2, timeout)) << "the trickle is under way";
        }

        const auto start = std::chrono::steady_clock::now();
        processor.reset();
        const auto took = std::chrono::steady_clock::now() - start;
        const auto ms = std::chrono::duration<double, std::milli> (took).count();
        EXPECT_LT (took, goneAtOnce) << ms << " ms";
        std::cout << server.name << " server: the processor went in " << ms << " ms\n";
        EXPECT_EQ (flag.use_count(), 1) << "the worker still holds the flag";
        EXPECT_EQ (threadCount(), threadsBefore) << "a thread outlived the processor";

        if (server.answersAfterwards)
        {
            endpoint.release();
            ASSERT_TRUE (endpoint.waitForAnswers (1, timeout)) << "the late 202 went out";
        }
        EXPECT_FALSE (flag->load()) << "a check cut short changed the flag";
    }
}

// The tests reach only loopback: ./run test names a proxy on loopback for everything else, which the
// check honours like any program on the machine.
TEST (UpdateCheck, MakersHostIsAskedThroughTheProxyTheEnvironmentNames)
{
    auto proxy = LoopbackEndpoint::plain ([] (const std::string&) { return LoopbackEndpoint::statusReply (403); });
    const ScopedEnvironment environment ({ { "https_proxy", proxy.url ("") }, { "HTTPS_PROXY", proxy.url ("") } });

    EXPECT_FALSE (finishedCheck (updateCheckUrl().toStdString(), false));
    ASSERT_EQ (proxy.receivedRequestLines().size(), 1u);
    EXPECT_EQ (proxy.receivedRequestLines()[0], "CONNECT " MORVANE_UPDATE_HOST ":443 HTTP/1.1");
}

// Whatever proxy the environment names, the checks of these tests go straight to loopback (ctest
// also runs these tests under a proxy with an empty no_proxy, as a user's shell may have them).
TEST (UpdateCheck, LoopbackChecksNeverGoThroughAProxy)
{
    const auto deadProxy = "http://127.0.0.1:" + std::to_string (LoopbackEndpoint::closedPort());
    const ScopedEnvironment environment (
        { { "http_proxy", deadProxy }, { "https_proxy", deadProxy }, { "all_proxy", deadProxy } });
    LoopbackEndpoint endpoint ([] (const std::string&) { return LoopbackEndpoint::statusReply (202); });
    EXPECT_TRUE (finishedCheck (endpoint.url (checkTarget), false));
}
