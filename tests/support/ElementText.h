#pragma once

#include "batch/line/MessageProcessor.h"

#include <QString>
#include <string_view>

// The last line's <bond> element as text, for a test to look into.
inline QString elementText(const renditor::MessageProcessor& processor) {
    const std::string_view bytes = processor.XMLbytes();
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// The text of the first element `tag` of `xml`, or "(missing)".
inline QString valueOf(const QString& xml, const char* tag) {
    const QString open = QStringLiteral("<%1>").arg(QLatin1String(tag));
    const auto start = xml.indexOf(open);
    if (start < 0)
        return QStringLiteral("(missing)");
    const auto from = start + open.size();
    return xml.mid(from, xml.indexOf(u'<', from) - from);
}
