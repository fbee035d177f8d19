// A quote service for the package test: prints its address, then answers
// every lookup, for the code asked, with the price 123,75 until it is ended.
#include "QuoteServer.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    QuoteServer server;
    server.answer = [](const QByteArray& target) {
        return QuoteServer::http(200, QuoteServer::codeOf(target) +
                                          ";123,75;d;t;c;N/A;N/A;N/A;N/A;N/A;N/A;N/A");
    };
    std::printf("%s\n", server.address().toUtf8().constData());
    std::fflush(stdout);
    return application.exec();
}
