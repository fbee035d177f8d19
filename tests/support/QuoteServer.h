#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <functional>

// A small HTTP server on 127.0.0.1 for the quote lookups of a test. It runs in
// the test's thread: the lookup's own event loop serves it while it waits.
class QuoteServer : public QObject {
public:
    enum class Behaviour { Answer, Silent, CloseMidway, Huge };

    QuoteServer() {
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] { accept(); });
    }

    QString address() const {
        return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort());
    }

    static QByteArray http(int status, const QByteArray& body, const char* type = "text/csv") {
        return "HTTP/1.1 " + QByteArray::number(status) + (status == 200 ? " OK" : " Error") +
               "\r\nContent-Type: " + type +
               "\r\nContent-Length: " + QByteArray::number(body.size()) +
               "\r\nConnection: close\r\n\r\n" + body;
    }

    // The answer to each request, from its target (path and query).
    std::function<QByteArray(const QByteArray& target)> answer = [](const QByteArray&) {
        return http(200, "X;100;d;t;c;N/A;N/A;N/A;N/A;N/A;N/A;N/A");
    };
    Behaviour behaviour = Behaviour::Answer;
    QList<QByteArray> requests; // request lines as received

private:
    void accept() {
        while (QTcpSocket* socket = m_server.nextPendingConnection()) {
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
        switch (behaviour) {
        case Behaviour::Answer:
            socket->write(answer(target));
            socket->disconnectFromHost();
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
        }
    }

    QTcpServer m_server;
};
