#pragma once

#include <QObject>

namespace renditor {

// Makes "," and "." type the locale's decimal separator in the fields it
// watches, so either key gives the number the conversion expects; every other
// key passes as it is, letters included.
class DecimalKeyFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace renditor
