#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace morvane::test
{
// A certificate for 127.0.0.1 and its key, made once per test program with the openssl command and
// removed when the program ends. A check that is told to trust it reaches the HTTPS endpoints below
// as it would reach the maker's host.
class LoopbackCertificate
{
public:
    static const LoopbackCertificate& get()
    {
        static const LoopbackCertificate made;
        return made;
    }

    std::string certificateFile() const { return (folder / "certificate.pem").string(); }
    std::string keyFile() const { return (folder / "key.pem").string(); }

private:
    LoopbackCertificate()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "morvane-tls-XXXXXX").string();
        folder = ::mkdtemp (pattern.data());
        const auto command = "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2"
                             " -subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 -keyout '"
                           + keyFile() + "' -out '" + certificateFile() + "' 2>/dev/null";
        made = std::system (command.c_str()) == 0;
    }

    ~LoopbackCertificate() { std::filesystem::remove_all (folder); }

    std::filesystem::path folder;
    bool made = false;
};

// An endpoint on 127.0.0.1 standing in for the maker's update host: HTTPS with the loopback
// certificate, or plain (HTTP, or any other protocol a redirect may name). It serves one connection
// at a time, answers each request with what `replyFor` gives for the request target, and can hold
// every reply until released, like a server that is slow to answer, or send it one byte at a time,
// like a server (or proxy) that trickles.
class LoopbackEndpoint
{
public:
    using ReplyFor = std::function<std::string (const std::string& target)>;
    enum class Security
    {
        tls,
        plain
    };

    explicit LoopbackEndpoint (ReplyFor replyFunction, bool holdReplies = false,
                               std::chrono::milliseconds pauseBetweenBytes = std::chrono::milliseconds (0),
                               Security security = Security::tls)
        : replyFor (std::move (replyFunction)), held (holdReplies), bytePause (pauseBetweenBytes)
    {
        if (security == Security::tls)
        {
            // A client that hangs up mid-reply must not end the test program: TLS writes to the
            // socket without MSG_NOSIGNAL.
            ::signal (SIGPIPE, SIG_IGN);
            tls.reset (makeServerContext());
        }
        listener = ::socket (AF_INET, SOCK_STREAM, 0);
        sockaddr_in address = loopback (0);
        ::bind (listener, reinterpret_cast<sockaddr*> (&address), sizeof (address));
        ::listen (listener, 4);
        socklen_t length = sizeof (address);
        ::getsockname (listener, reinterpret_cast<sockaddr*> (&address), &length);
        boundPort = ntohs (address.sin_port);
        server = std::thread ([this] { serve(); });
    }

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

    static LoopbackEndpoint plain (ReplyFor replyFunction)
    {
        return LoopbackEndpoint (std::move (replyFunction), false, std::chrono::milliseconds (0), Security::plain);
    }

    // The endpoint's address under its own scheme, or under another that a redirect may name.
    std::string url (const std::string& target, const std::string& scheme = {}) const
    {
        const auto own = tls != nullptr ? "https" : "http";
        return (scheme.empty() ? own : scheme) + "://127.0.0.1:" + std::to_string (boundPort) + target;
    }

    // Every connection made to the endpoint, whether or not a request followed.
    size_t acceptedConnections()
    {
        std::lock_guard<std::mutex> lock (mutex);
        return accepted;
    }

    // A port on which nothing listens: connecting to it is refused.
    static int closedPort()
    {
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
        return waitUntil ([&] { return requestLines.size() >= count; }, timeout);
    }

    // Reply bytes the endpoint has handed to its connections so far.
    bool waitForBytesSent (size_t count, std::chrono::milliseconds timeout)
    {
        return waitUntil ([&] { return bytesSent >= count; }, timeout);
    }

    // Connections the endpoint has finished answering, the reply sent or refused by a client gone.
    bool waitForAnswers (size_t count, std::chrono::milliseconds timeout)
    {
        return waitUntil ([&] { return answers >= count; }, timeout);
    }

    std::vector<std::string> receivedRequestLines()
    {
        std::lock_guard<std::mutex> lock (mutex);
        return requestLines;
    }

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
        return "HTTP/1.1 " + std::to_string (status) + " Test\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    }

    static std::string redirectReply (const std::string& location)
    {
        return "HTTP/1.1 302 Found\r\nLocation: " + location + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    }

private:
    static constexpr int pollIntervalMs = 20;
    static constexpr int readTimeoutMs = 5000;

    struct ContextDeleter
    {
        void operator() (SSL_CTX* context) const { SSL_CTX_free (context); }
    };

    static SSL_CTX* makeServerContext()
    {
        const auto& credentials = LoopbackCertificate::get();
        SSL_CTX* context = SSL_CTX_new (TLS_server_method());
        if (context != nullptr
            && (SSL_CTX_use_certificate_file (context, credentials.certificateFile().c_str(), SSL_FILETYPE_PEM) != 1
                || SSL_CTX_use_PrivateKey_file (context, credentials.keyFile().c_str(), SSL_FILETYPE_PEM) != 1))
        {
            SSL_CTX_free (context);
            return nullptr;
        }
        return context;
    }

    // One accepted connection, read and written through TLS when the endpoint speaks it.
    class Connection
    {
    public:
        Connection (int socketToUse, SSL_CTX* context) : socket (socketToUse)
        {
            timeval readTimeout { readTimeoutMs / 1000, 0 };
            ::setsockopt (socket, SOL_SOCKET, SO_RCVTIMEO, &readTimeout, sizeof (readTimeout));
            if (context == nullptr)
                return;
            ssl = SSL_new (context);
            SSL_set_fd (ssl, socket);
            if (SSL_accept (ssl) != 1)
                broken = true;
        }

        ~Connection()
        {
            if (ssl != nullptr)
            {
                SSL_shutdown (ssl);
                SSL_free (ssl);
            }
            ::close (socket);
        }

        Connection (const Connection&) = delete;
        Connection& operator= (const Connection&) = delete;

        long receive (char* buffer, size_t size)
        {
            if (broken)
                return -1;
            return ssl != nullptr ? SSL_read (ssl, buffer, (int) size) : (long) ::recv (socket, buffer, size, 0);
        }

        bool send (const char* data, size_t size)
        {
            if (broken)
                return false;
            return ssl != nullptr ? SSL_write (ssl, data, (int) size) == (int) size
                                  : ::send (socket, data, size, MSG_NOSIGNAL) == (ssize_t) size;
        }

    private:
        int socket;
        SSL* ssl = nullptr;
        bool broken = false;
    };

    template <typename Condition>
    bool waitUntil (Condition condition, std::chrono::milliseconds timeout)
    {
        std::unique_lock<std::mutex> lock (mutex);
        return changed.wait_for (lock, timeout, condition);
    }

    void addTo (size_t& counter, size_t amount)
    {
        {
            std::lock_guard<std::mutex> lock (mutex);
            counter += amount;
        }
        changed.notify_all();
    }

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

            if (::poll (&waiting, 1, pollIntervalMs) == 1)
                answer (::accept (listener, nullptr, nullptr));
        }
    }

    static std::string readRequestHead (Connection& connection)
    {
        std::string head;
        char buffer[1024];
        while (head.find ("\r\n\r\n") == std::string::npos)
        {
            const auto received = connection.receive (buffer, sizeof (buffer));
            if (received <= 0)
                break;
            head.append (buffer, static_cast<size_t> (received));
        }
        return head;
    }

    void answer (int socket)
    {
        if (socket < 0)
            return;
        {
            std::lock_guard<std::mutex> lock (mutex);
            ++accepted;
        }
        Connection connection (socket, tls.get());
        const auto head = readRequestHead (connection);
        const auto requestLine = head.substr (0, head.find ("\r\n"));
        const auto targetStart = requestLine.find (' ') + 1;
        const auto target = requestLine.substr (targetStart, requestLine.find (' ', targetStart) - targetStart);

        std::unique_lock<std::mutex> lock (mutex);
        requestLines.push_back (requestLine);
        changed.notify_all();
        changed.wait (lock, [this] { return ! held; });
        lock.unlock();

        const auto reply = replyFor (target);
        if (bytePause.count() == 0)
        {
            if (connection.send (reply.data(), reply.size()))
                addTo (bytesSent, reply.size());
        }
        else
            for (size_t i = 0; i < reply.size() && ! isStopping(); ++i)
            {
                if (! connection.send (reply.data() + i, 1))
                    break;
                addTo (bytesSent, 1);
                std::this_thread::sleep_for (bytePause); // the pace of a server that trickles
            }
        addTo (answers, 1);
    }

    ReplyFor replyFor;
    std::unique_ptr<SSL_CTX, ContextDeleter> tls;
    int listener = -1;
    int boundPort = 0;
    std::thread server;
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> requestLines;
    size_t accepted = 0;
    size_t bytesSent = 0;
    size_t answers = 0;
    bool held;
    std::chrono::milliseconds bytePause;
    bool stopping = false;
};
} // namespace morvane::test
