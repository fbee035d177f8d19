#pragma once

#include <QString>
#include <QStringList>

namespace renditor {

// Turns one line of the batch input file, eleven fields separated by ";", into
// one <bond> XML element: the fields checked, the bond calculated when every
// check passed, the results or the messages written into the element.
class MessageProcessor {
public:
    // The messages of the last line, in the order the checks ran; empty when
    // the line was good.
    QStringList errCol;

    QString XMLHeader() const;
    QString XMLTail() const;
    const QString& XMLmessage() const { return m_xmlMessage; }

    // `updatedata`: the run refreshes trade prices online, and then calculates
    // every good line at today's date.
    void createXMLMessage(const QString& MessaggioInput, bool updatedata);

    // Both "." and "," become the locale's decimal separator.
    static QString normalizeDecimal(QString text);

private:
    QString m_xmlMessage;
};

} // namespace renditor
