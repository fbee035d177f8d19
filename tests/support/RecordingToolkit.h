#pragma once

#include "platform/Toolkit.h"

#include <QList>
#include <QString>
#include <QStringList>

// Stands in for the desktop in tests: records every box and open request and
// answers from queues set up by the test (OK, "No" and the empty text when they
// run out). Installed for its lifetime.
class RecordingToolkit : public renditor::Toolkit {
public:
    struct Box {
        QString text;
        QString title;
        renditor::MessageButtons buttons;
        renditor::MessageIcon icon;
    };

    RecordingToolkit() { renditor::setToolkit(this); }
    ~RecordingToolkit() override { renditor::setToolkit(nullptr); }
    RecordingToolkit(const RecordingToolkit&) = delete;
    RecordingToolkit& operator=(const RecordingToolkit&) = delete;

    renditor::MessageAnswer messageBox(const QString& text, const QString& title,
                                       renditor::MessageButtons buttons,
                                       renditor::MessageIcon icon) override {
        boxes.append({text, title, buttons, icon});
        if (buttons == renditor::MessageButtons::YesNo)
            return answers.isEmpty() ? renditor::MessageAnswer::No : answers.takeFirst();
        return renditor::MessageAnswer::Ok;
    }

    QString inputBox(const QString& prompt, const QString& title) override {
        prompts.append(prompt + QStringLiteral(" | ") + title);
        return typed.isEmpty() ? QString() : typed.takeFirst();
    }

    void openDocument(const QString& pathOrAddress) override { opened.append(pathOrAddress); }

    QStringList texts() const {
        QStringList list;
        for (const Box& box : boxes)
            list.append(box.text);
        return list;
    }

    QList<Box> boxes;
    QList<renditor::MessageAnswer> answers; // for Yes/No boxes
    QStringList typed;                      // for input boxes
    QStringList prompts;
    QStringList opened;
};
