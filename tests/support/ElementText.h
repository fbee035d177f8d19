#pragma once

#include "batch/line/MessageProcessor.h"

#include <QString>
#include <string_view>

// The last line's <bond> element as text, for a test to look into.
inline QString elementText(const renditor::MessageProcessor& processor) {
    const std::string_view bytes = processor.XMLbytes();
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}
