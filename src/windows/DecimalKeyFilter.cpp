#include "DecimalKeyFilter.h"

#include "platform/LocaleText.h"

#include <QCoreApplication>
#include <QKeyEvent>

namespace renditor {

bool DecimalKeyFilter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->text() != u"," && key->text() != u".")
        return false;
    const QString separator = DecimalSeparator().left(1);
    if (key->text() == separator)
        return false;
    // The typed character is replaced: the field receives the separator instead.
    QKeyEvent replacement(QEvent::KeyPress, 0, key->modifiers(), separator, key->isAutoRepeat(),
                          static_cast<ushort>(key->count()));
    QCoreApplication::sendEvent(watched, &replacement);
    return true;
}

} // namespace renditor
