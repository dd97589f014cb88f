#include "LoopbackEndpoint.h"
#include "UpdateCheck.h"

#include <gtest/gtest.h>

namespace
{
using morvane::test::LoopbackEndpoint;
using namespace std::chrono_literals;
using Flag = std::shared_ptr<std::atomic<bool>>;

constexpr auto checkTarget = "/morvane_update.php?v=1.0.6";
constexpr auto movedTarget = "/old_update.php";
constexpr auto timeout = 10s;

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

bool finishedCheck (const std::string& url, bool flagBefore)
{
    const auto flag = std::make_shared<std::atomic<bool>> (flagBefore);
    UpdateChecker checker;
    checker.start (flag, url);
    EXPECT_TRUE (waitUntil ([&] { return flag.use_count() == 1; })) << "the check never finished";
    return flag->load();
}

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
        const auto url = "http://127.0.0.1:" + std::to_string (LoopbackEndpoint::closedPort()) + checkTarget;
        EXPECT_EQ (finishedCheck (url, flagBefore), flagBefore);
    }
}

TEST (UpdateCheck, OwnerMayLeaveWhileTheReplyIsPending)
{
    LoopbackEndpoint slowEndpoint ([] (const std::string&) { return LoopbackEndpoint::statusReply (202); }, true);
    auto flag = std::make_shared<std::atomic<bool>> (false);
    const std::weak_ptr<std::atomic<bool>> worker = flag;

    UpdateChecker checker;
    checker.start (flag, slowEndpoint.url (checkTarget));
    ASSERT_TRUE (slowEndpoint.waitForRequests (1, timeout));

    flag.reset(); // the window closes without waiting for the network
    EXPECT_FALSE (worker.expired());

    slowEndpoint.release();
    EXPECT_TRUE (waitUntil ([&] { return worker.expired(); })) << "the late answer went nowhere and the worker ended";
}

// A host may unload the plug-in's code right after the processor goes, so no check may run on.
TEST (UpdateCheck, CheckerWaitsForItsChecksWhenItGoes)
{
    LoopbackEndpoint slowEndpoint ([] (const std::string&) { return LoopbackEndpoint::statusReply (202); }, true);
    auto flag = std::make_shared<std::atomic<bool>> (false);
    const std::weak_ptr<std::atomic<bool>> worker = flag;
    std::thread answerLater;
    {
        UpdateChecker checker;
        checker.start (std::move (flag), slowEndpoint.url (checkTarget));
        ASSERT_TRUE (slowEndpoint.waitForRequests (1, timeout));
        answerLater = std::thread (
            [&]
            {
                std::this_thread::sleep_for (std::chrono::milliseconds (200));
                slowEndpoint.release();
            });
    }
    EXPECT_TRUE (worker.expired()) << "the checker returned before its check ended";
    answerLater.join();
}
