#pragma once

#include "platform/Toolkit.h"

namespace renditor {

// The desktop's own message box, input box and default programs.
class WidgetToolkit : public Toolkit {
public:
    MessageAnswer messageBox(const QString& text, const QString& title, MessageButtons buttons,
                             MessageIcon icon) override;
    QString inputBox(const QString& prompt, const QString& title) override;
    void openDocument(const QString& pathOrAddress) override;
};

} // namespace renditor
