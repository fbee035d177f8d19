#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>
#include <functional>

// Runs `action` on the next modal window as soon as it shows, so that a test
// can drive a dialog whose exec() would otherwise block it. The action must
// close the window. Gives up after a minute if none appears: only a window
// that never comes reaches it, however loaded the machine.
inline void onNextModal(std::function<void(QWidget*)> action) {
    auto* timer = new QTimer;
    auto* clock = new QElapsedTimer;
    clock->start();
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, clock, action] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal && clock->elapsed() < 60000)
            return;
        timer->stop();
        timer->deleteLater();
        delete clock;
        if (modal)
            action(modal);
    });
    timer->start();
}
