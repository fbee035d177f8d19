#include "LinkActivation.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPalette>

namespace renditor::look {

namespace {

class LinkFilter : public QObject {
public:
    LinkFilter(QLabel* label, std::function<void()> action)
        : QObject(label), m_label(label), m_action(std::move(action)), m_normal(label->palette()) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != m_label)
            return false;
        switch (event->type()) {
        case QEvent::MouseButtonRelease:
            if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton)
                return false;
            m_action();
            return true;
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key != Qt::Key_Space && key != Qt::Key_Return && key != Qt::Key_Enter)
                return false;
            m_action();
            return true;
        }
        case QEvent::FocusIn: {
            QPalette selected = m_normal;
            selected.setColor(QPalette::Window, m_normal.color(QPalette::Highlight));
            selected.setColor(QPalette::WindowText, m_normal.color(QPalette::HighlightedText));
            m_label->setAutoFillBackground(true);
            m_label->setPalette(selected);
            return false;
        }
        case QEvent::FocusOut:
            m_label->setAutoFillBackground(false);
            m_label->setPalette(m_normal);
            return false;
        default:
            return false;
        }
    }

private:
    QLabel* m_label;
    std::function<void()> m_action;
    QPalette m_normal;
};

} // namespace

void onActivation(QLabel* label, std::function<void()> action) {
    label->setFocusPolicy(Qt::TabFocus);
    label->installEventFilter(new LinkFilter(label, std::move(action)));
}

} // namespace renditor::look
