/*
 * Serves plain HTTP on a loopback port from one background thread, using POSIX sockets. The
 * constructor binds and listens, then starts serve, which polls the listener and answers one
 * accepted connection at a time. Each answer reads the request head, records its first line, waits
 * while replies are held, then sends whatever replyFor returns, whole or trickled, and closes. The
 * mutex guards requestLines, held and stopping, and the condition variable changed wakes both the
 * server thread and tests waiting on it. The destructor stops the loop, releases any held reply,
 * joins the thread, then closes the listener.
 */
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace morvane::test
{
// A plain-HTTP endpoint on 127.0.0.1 standing in for the maker's update host. It serves one
// connection at a time, answers each request with what `replyFor` gives for the request target,
// and can hold every reply until released, like a server that is slow to answer, or send it one
// byte at a time, like a server (or proxy) that trickles.
class LoopbackEndpoint
{
public:
    using ReplyFor = std::function<std::string (const std::string& target)>;

    // Port 0 lets the system pick a free port; getsockname reads it back so url can report it. The
    // thread starts last, once every field is set and the socket is listening.
    explicit LoopbackEndpoint (ReplyFor replyFunction, bool holdReplies = false,
                               std::chrono::milliseconds pauseBetweenBytes = std::chrono::milliseconds (0))
        : replyFor (std::move (replyFunction)), held (holdReplies), bytePause (pauseBetweenBytes)
    {
        listener = ::socket (AF_INET, SOCK_STREAM, 0);
        sockaddr_in address = loopback (0);
        ::bind (listener, reinterpret_cast<sockaddr*> (&address), sizeof (address));
        ::listen (listener, 4);
        socklen_t length = sizeof (address);
        ::getsockname (listener, reinterpret_cast<sockaddr*> (&address), &length);
        boundPort = ntohs (address.sin_port);
        server = std::thread ([this] { serve(); });
    }

    // Clearing held under the lock and notifying wakes an answer parked on held; without it, join
    // would wait forever. serve notices stopping within one poll interval.
    ~LoopbackEndpoint()
    {
        {
            std::lock_guard<std::mutex> lock (mutex);
            stopping = true;
            held = false;
        }
        changed.notify_all();
        server.join();
        ::close (listener);
    }

    std::string url (const std::string& target) const
    {
        return "http://127.0.0.1:" + std::to_string (boundPort) + target;
    }

    // A port on which nothing listens: connecting to it is refused.
    static int closedPort()
    {
        // Binds to obtain a free port, then closes the socket, so nothing listens on the returned
        // port.
        const int probe = ::socket (AF_INET, SOCK_STREAM, 0);
        sockaddr_in address = loopback (0);
        ::bind (probe, reinterpret_cast<sockaddr*> (&address), sizeof (address));
        socklen_t length = sizeof (address);
        ::getsockname (probe, reinterpret_cast<sockaddr*> (&address), &length);
        ::close (probe);
        return ntohs (address.sin_port);
    }

    bool waitForRequests (size_t count, std::chrono::milliseconds timeout)
    {
        std::unique_lock<std::mutex> lock (mutex);
        // True once at least count request lines are recorded, false on timeout. A held request is
        // already counted.
        return changed.wait_for (lock, timeout, [&] { return requestLines.size() >= count; });
    }

    std::vector<std::string> receivedRequestLines()
    {
        std::lock_guard<std::mutex> lock (mutex);
        // Returns a copy, so the caller holds no lock while reading it.
        return requestLines;
    }

    // held never becomes true again, so every later request is answered at once.
    void release()
    {
        {
            std::lock_guard<std::mutex> lock (mutex);
            held = false;
        }
        changed.notify_all();
    }

    static std::string statusReply (int status)
    {
        // Content-Length 0 with Connection: close lets a client finish without waiting for a body.
        return "HTTP/1.1 " + std::to_string (status) + " Test\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    }

    static std::string redirectReply (const std::string& location)
    {
        return "HTTP/1.1 302 Found\r\nLocation: " + location + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    }

private:
    // Bounds how long serve takes to see stopping, and so how long the destructor waits.
    static constexpr int pollIntervalMs = 20;
    static constexpr int readTimeoutMs = 5000;

    static sockaddr_in loopback (int port)
    {
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_port = htons (static_cast<uint16_t> (port));
        address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
        return address;
    }

    bool isStopping()
    {
        std::lock_guard<std::mutex> lock (mutex);
        return stopping;
    }

    void serve()
    {
        while (! isStopping())
        {
            pollfd waiting { listener, POLLIN, 0 };

            // Polls rather than blocking in accept, so the loop rechecks stopping.
            if (::poll (&waiting, 1, pollIntervalMs) == 1)
                answer (::accept (listener, nullptr, nullptr));
        }
    }

    static std::string readRequestHead (int connection)
    {
        std::string head;
        char buffer[1024];
        pollfd readable { connection, POLLIN, 0 };

        // Stops at the blank line that ends the headers, after 5 s with nothing received, or on
        // close or error. Any request body is left unread.
        while (head.find ("\r\n\r\n") == std::string::npos && ::poll (&readable, 1, readTimeoutMs) == 1)
        {
            const auto received = ::recv (connection, buffer, sizeof (buffer), 0);

            if (received <= 0)
                break;

            head.append (buffer, static_cast<size_t> (received));
        }

        return head;
    }

    void answer (int connection)
    {
        if (connection < 0)
            return;

        const auto head = readRequestHead (connection);
        // For "GET /v HTTP/1.1", targetStart is 4, the next space is at 6, and the target is "/v".
        const auto requestLine = head.substr (0, head.find ("\r\n"));
        const auto targetStart = requestLine.find (' ') + 1;
        const auto target = requestLine.substr (targetStart, requestLine.find (' ', targetStart) - targetStart);

        std::unique_lock<std::mutex> lock (mutex);
        // Recorded and notified before the wait on held, so waitForRequests can see a request
        // whose reply is still held.
        requestLines.push_back (requestLine);
        changed.notify_all();
        changed.wait (lock, [this] { return ! held; });
        // Unlocked before replyFor and sending, since isStopping and the test-facing members take
        // the same mutex while a reply trickles out.
        lock.unlock();

        const auto reply = replyFor (target);
        // MSG_NOSIGNAL turns a peer that has closed into a failed send rather than SIGPIPE.
        if (bytePause.count() == 0)
            ::send (connection, reply.data(), reply.size(), MSG_NOSIGNAL);
        else
            for (size_t i = 0; i < reply.size() && ! isStopping(); ++i)
            {
                // Stops on a byte the peer does not take, or once stopping is set, so the
                // destructor waits at most about one pause.
                if (::send (connection, reply.data() + i, 1, MSG_NOSIGNAL) != 1)
                    break;
                std::this_thread::sleep_for (bytePause);
            }
        ::close (connection);
    }

    ReplyFor replyFor;
    int listener = -1;
    int boundPort = 0;
    std::thread server;
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> requestLines;
    bool held;
    std::chrono::milliseconds bytePause;
    bool stopping = false;
};
} // namespace morvane::test
