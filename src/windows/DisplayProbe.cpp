#include "DisplayProbe.h"

#include <cerrno>
#include <charconv>
#include <cstddef>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace renditor::display {

namespace {

// A remote display that neither answers nor refuses is given this long.
constexpr int RemoteWaitMs = 3000;

class Socket {
public:
    explicit Socket(int fd) : m_fd(fd) {}
    ~Socket() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int fd() const { return m_fd; }

private:
    int m_fd;
};

// `abstract`: the name lives in Linux's abstract namespace, not on disk.
bool unixAnswers(const QByteArray& path, bool abstract) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // An abstract name starts with a NUL byte and has none at its end.
    const std::size_t start = abstract ? 1 : 0;
    if (path.isEmpty() || start + path.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path + start, path.constData(), path.size());
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + start +
                                               path.size() + (abstract ? 0 : 1));
    // Without waiting: a server whose queue is full (EAGAIN) is there all the same.
    const Socket s(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    return s.fd() >= 0 &&
           (::connect(s.fd(), reinterpret_cast<const sockaddr*>(&address), length) == 0 ||
            errno == EAGAIN);
}

bool tcpAnswers(const QByteArray& host, int port) {
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const QByteArray service = QByteArray::number(port);
    if (::getaddrinfo(host.constData(), service.constData(), &hints, &found) != 0)
        return false;
    bool answered = false;
    for (const addrinfo* a = found; a && !answered; a = a->ai_next) {
        const Socket s(
            ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol));
        if (s.fd() < 0)
            continue;
        if (::connect(s.fd(), a->ai_addr, a->ai_addrlen) == 0) {
            answered = true;
            break;
        }
        if (errno != EINPROGRESS)
            continue;
        pollfd wait{s.fd(), POLLOUT, 0};
        int error = 0;
        socklen_t size = sizeof error;
        answered = ::poll(&wait, 1, RemoteWaitMs) == 1 &&
                   ::getsockopt(s.fd(), SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
    }
    ::freeaddrinfo(found);
    return answered;
}

} // namespace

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
    if (host.startsWith('/'))
        return unixAnswers(host, false);
    // A transport may stand in front of the host: "tcp/host:0", "unix/:0".
    QByteArray transport;
    if (const qsizetype slash = host.indexOf('/'); slash >= 0) {
        transport = host.left(slash);
        host = host.mid(slash + 1);
    }
    if (transport == "unix" || (transport.isEmpty() && (host.isEmpty() || host == "unix"))) {
        const QByteArray path = "/tmp/.X11-unix/X" + number;
        return unixAnswers(path, true) || unixAnswers(path, false);
    }
    if (host.isEmpty())
        host = "localhost";
    return tcpAnswers(host, 6000 + n);
}

bool waylandAnswers(const QByteArray& display, const QByteArray& runtimeFolder) {
    if (display.startsWith('/'))
        return unixAnswers(display, false);
    if (runtimeFolder.isEmpty())
        return false;
    return unixAnswers(runtimeFolder + '/' + display, false);
}

} // namespace renditor::display
