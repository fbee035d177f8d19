#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QList>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>
#include <functional>

// A small HTTP server on a loopback address for the quote lookups of a test.
// It runs in the test's thread: the lookup's own event loop serves it while it
// waits.
class QuoteServer : public QObject {
public:
    // Answer: `answer` of the request's target. Silent: accepts and never
    // answers. Trickle: sends a byte every 100 ms and never ends.
    enum class Behaviour { Answer, Silent, CloseMidway, Huge, Trickle };

    explicit QuoteServer(const QHostAddress& host = QHostAddress::LocalHost) {
        m_server.listen(host);
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] { accept(); });
    }

    QString address() const {
        return QStringLiteral("http://%1:%2")
            .arg(m_server.serverAddress().toString())
            .arg(m_server.serverPort());
    }

    static QByteArray http(int status, const QByteArray& body, const char* type = "text/csv") {
        return "HTTP/1.1 " + QByteArray::number(status) + (status == 200 ? " OK" : " Error") +
               "\r\nContent-Type: " + type +
               "\r\nContent-Length: " + QByteArray::number(body.size()) +
               "\r\nConnection: close\r\n\r\n" + body;
    }

    static QByteArray redirect(const QByteArray& location) {
        return "HTTP/1.1 302 Found\r\nLocation: " + location +
               "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    }

    // The security code a request asks for.
    static QByteArray codeOf(const QByteArray& target) {
        return QUrlQuery(QUrl(QString::fromLatin1(target)))
            .queryItemValue(QStringLiteral("s"))
            .toUtf8();
    }

    // The answer to each request, from its target (path and query).
    std::function<QByteArray(const QByteArray& target)> answer = [](const QByteArray& target) {
        return http(200, codeOf(target) + ";100;d;t;c;N/A;N/A;N/A;N/A;N/A;N/A;N/A");
    };
    Behaviour behaviour = Behaviour::Answer;
    // When not empty, the behaviour of the n-th request, the last one repeating.
    QList<Behaviour> script;
    // Answers keep the connection open for the next request.
    bool keepAlive = false;
    QList<QByteArray> requests; // request lines as received
    int connections = 0;

    // Serves this thread's events until `count` requests have come in: a
    // lookup that gave up on a silent server may have gone before the server
    // read its request. The bound is one that only a lost request reaches.
    bool waitForRequests(qsizetype count) {
        QElapsedTimer clock;
        clock.start();
        while (requests.size() < count && clock.elapsed() < 60'000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return requests.size() >= count;
    }

private:
    void accept() {
        while (QTcpSocket* socket = m_server.nextPendingConnection()) {
            ++connections;
            socket->setParent(this);
            auto* received = new QByteArray;
            QObject::connect(socket, &QTcpSocket::disconnected, socket, [socket, received] {
                delete received;
                socket->deleteLater();
            });
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, received] {
                *received += socket->readAll();
                const auto end = received->indexOf("\r\n\r\n");
                if (end < 0 || received->isEmpty())
                    return;
                const QByteArray requestLine = received->left(received->indexOf("\r\n"));
                received->clear();
                requests.append(requestLine);
                respond(socket, requestLine.split(' ').value(1));
            });
        }
    }

    void respond(QTcpSocket* socket, const QByteArray& target) {
        const Behaviour now =
            script.isEmpty() ? behaviour : script.value(requests.size() - 1, script.last());
        switch (now) {
        case Behaviour::Answer:
            if (keepAlive) {
                socket->write(
                    answer(target).replace("Connection: close", "Connection: keep-alive"));
            } else {
                socket->write(answer(target));
                socket->disconnectFromHost();
            }
            break;
        case Behaviour::Silent:
            break;
        case Behaviour::CloseMidway:
            socket->write("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\nX;101,25;1");
            socket->flush();
            socket->abort();
            break;
        case Behaviour::Huge:
            socket->write("HTTP/1.1 200 OK\r\nContent-Length: 10485760\r\n\r\n");
            socket->write(QByteArray(10 * 1024 * 1024, 'x'));
            socket->disconnectFromHost();
            break;
        case Behaviour::Trickle: {
            socket->write("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n");
            auto* timer = new QTimer(socket);
            QObject::connect(timer, &QTimer::timeout, socket, [socket] { socket->write("x"); });
            timer->start(100);
            break;
        }
        }
    }

    QTcpServer m_server;
};
