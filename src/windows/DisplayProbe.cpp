#include "DisplayProbe.h"

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace renditor::display {

namespace {

using Clock = std::chrono::steady_clock;

// How long a display is given to take the connection and answer its first
// exchange. A display server answers at once; one that takes the connection
// and stays silent (a forward to nowhere, a hung server) would otherwise hold
// the toolkit forever.
std::chrono::milliseconds currentAnswerWait{3000};

// A display's answer is a few kilobytes; a peer that keeps talking without
// ever ending the exchange is no display server.
constexpr std::size_t MostHeard = 1 << 20;

class Deadline {
public:
    Deadline() : m_end(Clock::now() + currentAnswerWait) {}
    // What is left, in whole milliseconds for poll; 0 once passed.
    int leftMs() const {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(m_end - Clock::now());
        return left.count() > 0 ? static_cast<int>(left.count()) : 0;
    }

private:
    Clock::time_point m_end;
};

class Socket {
public:
    explicit Socket(int fd = -1) : m_fd(fd) {}
    ~Socket() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Socket(Socket&& other) noexcept : m_fd(other.m_fd) { other.m_fd = -1; }
    Socket& operator=(Socket&& other) noexcept {
        std::swap(m_fd, other.m_fd);
        return *this;
    }
    int fd() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }

private:
    int m_fd;
};

// Whether `events` came on the socket before the deadline.
bool ready(int fd, short events, const Deadline& deadline) {
    pollfd wait{fd, events, 0};
    int got;
    do {
        got = ::poll(&wait, 1, deadline.leftMs());
    } while (got < 0 && errno == EINTR);
    return got == 1;
}

// A connection in progress, once it is made or has failed.
bool connected(const Socket& s, const Deadline& deadline) {
    int error = 0;
    socklen_t size = sizeof error;
    return ready(s.fd(), POLLOUT, deadline) &&
           ::getsockopt(s.fd(), SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
}

// `abstract`: the name lives in Linux's abstract namespace, not on disk.
Socket connectUnix(const QByteArray& path, bool abstract, const Deadline& deadline) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // An abstract name starts with a NUL byte and has none at its end.
    const std::size_t start = abstract ? 1 : 0;
    if (path.isEmpty() || start + path.size() >= sizeof address.sun_path)
        return Socket();
    std::memcpy(address.sun_path + start, path.constData(), path.size());
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + start +
                                               path.size() + (abstract ? 0 : 1));
    Socket s(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!s.valid())
        return Socket();
    for (;;) {
        if (::connect(s.fd(), reinterpret_cast<const sockaddr*>(&address), length) == 0)
            return s;
        // A server whose queue is full takes no one until it accepts again.
        if (errno != EAGAIN || deadline.leftMs() == 0)
            return Socket();
        ::poll(nullptr, 0, 10);
    }
}

Socket connectTcp(const QByteArray& host, int port, const Deadline& deadline) {
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const QByteArray service = QByteArray::number(port);
    if (::getaddrinfo(host.constData(), service.constData(), &hints, &found) != 0)
        return Socket();
    Socket result;
    for (const addrinfo* a = found; a && !result.valid(); a = a->ai_next) {
        Socket s(
            ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol));
        if (!s.valid())
            continue;
        if (::connect(s.fd(), a->ai_addr, a->ai_addrlen) == 0 ||
            (errno == EINPROGRESS && connected(s, deadline)))
            result = std::move(s);
    }
    ::freeaddrinfo(found);
    return result;
}

bool sendAll(const Socket& s, const void* data, std::size_t size, const Deadline& deadline) {
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t sent = ::send(s.fd(), bytes, size, MSG_NOSIGNAL);
        if (sent > 0) {
            bytes += sent;
            size -= std::size_t(sent);
        } else if (sent < 0 && errno == EINTR) {
            continue;
        } else if (sent < 0 && errno == EAGAIN) {
            if (!ready(s.fd(), POLLOUT, deadline))
                return false;
        } else {
            return false;
        }
    }
    return true;
}

// What came of waiting for the peer: more bytes, the connection's end, or
// no answer (silence, or talk without end).
enum class Heard { More, Closed, Unanswered };

// Appends what the peer says next to `heard`.
Heard listen(const Socket& s, QByteArray& heard, const Deadline& deadline) {
    char block[4096];
    for (;;) {
        const ssize_t got = ::recv(s.fd(), block, sizeof block, 0);
        if (got > 0) {
            heard.append(block, got);
            return heard.size() > qsizetype(MostHeard) ? Heard::Unanswered : Heard::More;
        }
        if (got == 0 || (errno != EINTR && errno != EAGAIN))
            return Heard::Closed;
        if (errno == EAGAIN && !ready(s.fd(), POLLIN, deadline))
            return Heard::Unanswered;
    }
}

// The X connection setup: a request and the first eight bytes of the reply,
// whose status is Failed (0), Success (1) or Authenticate (2). The request
// names protocol 0.0, which every X server refuses at once ("Protocol version
// mismatch") before it looks at any authorisation: so the probe never becomes
// a client, whose leaving would make a server with no other client (a bare
// Xvfb) reset itself just as the toolkit connects. The connection's end with
// no reply is an answer too, as an SSH forward ends a request that carries
// no cookie of its own; the toolkit then sends the user's.
bool xServerAnswers(const Socket& s, const Deadline& deadline) {
    // Least significant byte first; protocol 0.0; names and data empty.
    const unsigned char request[12] = {'l', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    if (!sendAll(s, request, sizeof request, deadline))
        return false;
    QByteArray heard;
    while (heard.size() < 8) {
        const Heard h = listen(s, heard, deadline);
        if (h == Heard::Closed)
            return heard.isEmpty();
        if (h == Heard::Unanswered)
            return false;
    }
    return static_cast<unsigned char>(heard[0]) <= 2;
}

std::uint32_t word(const QByteArray& bytes, qsizetype at) {
    std::uint32_t value;
    std::memcpy(&value, bytes.constData() + at, sizeof value);
    return value;
}

// The Wayland registry round trip: the registry asked for (object 2) and a
// sync (object 3), whose "done" ends what the compositor says first. An
// error of the display object, or the connection's end, is a compositor that
// will not serve.
bool compositorAnswers(const Socket& s, const Deadline& deadline) {
    constexpr std::uint32_t Display = 1, Registry = 2, Callback = 3;
    constexpr std::uint32_t Sync = 0, GetRegistry = 1, Done = 0, Error = 0;
    // Each message: its object, then its size in bytes (high half) and its
    // opcode (low half), then its arguments; in the machine's byte order.
    const std::uint32_t request[] = {Display, (12u << 16) | GetRegistry, Registry,
                                     Display, (12u << 16) | Sync,        Callback};
    if (!sendAll(s, request, sizeof request, deadline))
        return false;
    QByteArray heard;
    qsizetype at = 0;
    for (;;) {
        while (heard.size() - at >= 8) {
            const std::uint32_t object = word(heard, at);
            const std::uint32_t size = word(heard, at + 4) >> 16;
            const std::uint32_t opcode = word(heard, at + 4) & 0xffff;
            if (size < 8 || size % 4 != 0)
                return false;
            if (heard.size() - at < qsizetype(size))
                break;
            if (object == Callback && opcode == Done)
                return true;
            if (object == Display && opcode == Error)
                return false;
            at += size;
        }
        if (listen(s, heard, deadline) != Heard::More)
            return false;
    }
}

} // namespace

void setAnswerWait(std::chrono::milliseconds wait) {
    currentAnswerWait = wait;
}

std::chrono::milliseconds answerWait() {
    return currentAnswerWait;
}

bool xAnswers(const QByteArray& display) {
    const qsizetype colon = display.lastIndexOf(':');
    if (colon < 0)
        return false;
    QByteArray host = display.left(colon);
    QByteArray number = display.mid(colon + 1);
    if (const qsizetype dot = number.indexOf('.'); dot >= 0)
        number.truncate(dot);
    int n = -1;
    const auto [end, error] = std::from_chars(number.cbegin(), number.cend(), n);
    if (error != std::errc() || end != number.cend() || n < 0)
        return false;
    const Deadline deadline;
    if (host.startsWith('/')) {
        const Socket s = connectUnix(host, false, deadline);
        return s.valid() && xServerAnswers(s, deadline);
    }
    // A transport may stand in front of the host: "tcp/host:0", "unix/:0".
    QByteArray transport;
    if (const qsizetype slash = host.indexOf('/'); slash >= 0) {
        transport = host.left(slash);
        host = host.mid(slash + 1);
    }
    if (transport == "unix" || (transport.isEmpty() && (host.isEmpty() || host == "unix"))) {
        // The abstract socket first, as the toolkit's X library tries it.
        const QByteArray path = "/tmp/.X11-unix/X" + number;
        Socket s = connectUnix(path, true, deadline);
        if (!s.valid())
            s = connectUnix(path, false, deadline);
        return s.valid() && xServerAnswers(s, deadline);
    }
    if (host.isEmpty())
        host = "localhost";
    const Socket s = connectTcp(host, 6000 + n, deadline);
    return s.valid() && xServerAnswers(s, deadline);
}

bool waylandAnswers(const QByteArray& display, const QByteArray& runtimeFolder) {
    QByteArray path = display;
    if (!display.startsWith('/')) {
        if (runtimeFolder.isEmpty())
            return false;
        path = runtimeFolder + '/' + display;
    }
    const Deadline deadline;
    const Socket s = connectUnix(path, false, deadline);
    return s.valid() && compositorAnswers(s, deadline);
}

} // namespace renditor::display
