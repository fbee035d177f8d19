#pragma once

#include <QByteArray>
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

// A display server's socket for the tests of the display check, serving on
// a thread of its own while the test asks: it takes every connection and
// then answers as `Manner` says.
class FakeDisplay {
public:
    enum class Manner {
        Silent,     // takes the connection and never says a word
        XRefusal,   // an X server refusing a client without a cookie
        HangsUp,    // ends the connection at once, as an SSH forward without a cookie
        Chatter,    // something that is no display server ("HTTP/1.1 400")
        Compositor, // a Wayland compositor: one global, then the sync's done
    };

    // A Unix socket at `path`, in Linux's abstract namespace when `abstract`.
    FakeDisplay(Manner manner, const QByteArray& path, bool abstract) : m_manner(manner) {
        m_listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::size_t start = abstract ? 1 : 0;
        std::memcpy(address.sun_path + start, path.constData(), path.size());
        const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + start +
                                                   path.size() + (abstract ? 0 : 1));
        if (m_listener >= 0 &&
            ::bind(m_listener, reinterpret_cast<const sockaddr*>(&address), length) == 0)
            start_serving();
    }
    // A TCP port of 127.0.0.1 that the system picks: port().
    explicit FakeDisplay(Manner manner) : m_manner(manner) {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_listener >= 0 &&
            ::bind(m_listener, reinterpret_cast<const sockaddr*>(&address), length) == 0 &&
            ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
            m_port = ntohs(address.sin_port);
            start_serving();
        }
    }
    ~FakeDisplay() {
        m_stopping = true;
        if (m_wake[1] >= 0) {
            const char stop = 0;
            [[maybe_unused]] const auto written = ::write(m_wake[1], &stop, 1);
        }
        if (m_thread.joinable())
            m_thread.join();
        for (int fd : {m_listener, m_wake[0], m_wake[1]})
            if (fd >= 0)
                ::close(fd);
        for (int fd : m_clients)
            ::close(fd);
    }
    FakeDisplay(const FakeDisplay&) = delete;
    FakeDisplay& operator=(const FakeDisplay&) = delete;

    // An X server on the first display number from `from` whose abstract
    // socket is free: the bind takes the number from any test or server that
    // runs beside it. Null when a hundred numbers are all taken.
    static std::unique_ptr<FakeDisplay> onFreeXDisplay(Manner manner, int from,
                                                       QByteArray& display) {
        for (int n = from; n < from + 100; ++n) {
            auto server = std::make_unique<FakeDisplay>(
                manner, "/tmp/.X11-unix/X" + QByteArray::number(n), true);
            if (server->ok()) {
                display = ':' + QByteArray::number(n);
                return server;
            }
        }
        return nullptr;
    }

    bool ok() const { return m_serving; }
    int port() const { return m_port; }

private:
    void start_serving() {
        if (::listen(m_listener, 64) != 0 || ::pipe2(m_wake, O_CLOEXEC) != 0)
            return;
        m_serving = true;
        m_thread = std::thread([this] { serve(); });
    }

    void serve() {
        while (!m_stopping) {
            pollfd wait[] = {{m_listener, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
            if (::poll(wait, 2, -1) < 0 || (wait[1].revents & POLLIN))
                return;
            const int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0)
                continue;
            answer(client);
        }
    }

    // The client's first request has been sent by the time it is answered;
    // the answer does not depend on its bytes.
    void answer(int client) {
        char request[64];
        switch (m_manner) {
        case Manner::Silent:
            m_clients.push_back(client); // held open, unanswered
            return;
        case Manner::HangsUp:
            ::close(client);
            return;
        case Manner::XRefusal: {
            [[maybe_unused]] const auto got = ::recv(client, request, 12, MSG_WAITALL);
            // Failed, a reason of 7 bytes, protocol 11.0, 2 words of reason.
            const unsigned char reply[16] = {0,   7,   11,  0,   0,   0,   2,   0,
                                             'n', 'o', ' ', 'a', 'u', 't', 'h', 0};
            send(client, reply, sizeof reply);
            break;
        }
        case Manner::Chatter: {
            [[maybe_unused]] const auto got = ::recv(client, request, sizeof request, 0);
            send(client, "HTTP/1.1 400 Bad Request\r\n\r\n", 28);
            break;
        }
        case Manner::Compositor: {
            [[maybe_unused]] const auto got = ::recv(client, request, 24, MSG_WAITALL);
            // wl_registry (2) global(1, "wl_compositor", 4); wl_callback (3)
            // done(7); wl_display delete_id(3).
            std::uint32_t global[] = {2, (36u << 16) | 0, 1, 14, 0, 0, 0, 0, 4};
            std::memcpy(&global[4], "wl_compositor", 14);
            const std::uint32_t done[] = {3, (12u << 16) | 0, 7, 1, (12u << 16) | 1, 3};
            send(client, global, sizeof global);
            send(client, done, sizeof done);
            break;
        }
        }
        m_clients.push_back(client);
    }

    static void send(int client, const void* bytes, std::size_t size) {
        [[maybe_unused]] const auto sent = ::send(client, bytes, size, MSG_NOSIGNAL);
    }

    const Manner m_manner;
    int m_listener = -1;
    int m_wake[2] = {-1, -1};
    int m_port = 0;
    bool m_serving = false;
    std::atomic<bool> m_stopping{false};
    std::vector<int> m_clients;
    std::thread m_thread;
};

// An X display number that nothing answers for while a test holds it, whatever
// else runs on the machine: its abstract socket and its TCP port (6000 +
// number, on 127.0.0.1 and ::1) are bound here and never listened on. A client
// is refused, as by a number with no server, and no other test nor X server
// can take the number meanwhile; one with a socket on disk is passed over.
class DeadXDisplay {
public:
    // The first such number from `from`; display() is empty when a hundred
    // are all taken.
    explicit DeadXDisplay(int from) {
        for (int n = from; n < from + 100 && m_display.isEmpty(); ++n) {
            release();
            const QByteArray path = "/tmp/.X11-unix/X" + QByteArray::number(n);
            if (::access(path.constData(), F_OK) == 0 || !holdAbstract(path) ||
                !holdPort(AF_INET, 6000 + n) || !holdPort(AF_INET6, 6000 + n))
                continue;
            m_display = ':' + QByteArray::number(n);
        }
        if (m_display.isEmpty())
            release();
    }
    ~DeadXDisplay() { release(); }
    DeadXDisplay(const DeadXDisplay&) = delete;
    DeadXDisplay& operator=(const DeadXDisplay&) = delete;

    const QByteArray& display() const { return m_display; }

private:
    bool holdAbstract(const QByteArray& path) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return false;
        m_held.push_back(fd);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path + 1, path.constData(), std::size_t(path.size()));
        const auto length =
            static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + path.size());
        return ::bind(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0;
    }

    // False only when the port is taken: a machine without the family has no
    // server on it either.
    bool holdPort(int family, int port) {
        const int fd = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return true;
        m_held.push_back(fd);
        sockaddr_storage storage{};
        socklen_t length = 0;
        if (family == AF_INET) {
            auto* address = reinterpret_cast<sockaddr_in*>(&storage);
            address->sin_family = AF_INET;
            address->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            address->sin_port = htons(std::uint16_t(port));
            length = sizeof *address;
        } else {
            auto* address = reinterpret_cast<sockaddr_in6*>(&storage);
            address->sin6_family = AF_INET6;
            address->sin6_addr = in6addr_loopback;
            address->sin6_port = htons(std::uint16_t(port));
            length = sizeof *address;
        }
        return ::bind(fd, reinterpret_cast<const sockaddr*>(&storage), length) == 0 ||
               errno != EADDRINUSE;
    }

    void release() {
        for (int fd : m_held)
            ::close(fd);
        m_held.clear();
    }

    QByteArray m_display;
    std::vector<int> m_held;
};
