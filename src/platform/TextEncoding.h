#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <cstddef>
#include <optional>
#include <string>

namespace renditor {

// Text from a file: UTF-8 when the bytes are valid UTF-8, otherwise
// Windows-1252, the code page files written on the older desktop platform use.
QString decodeText(QByteArrayView bytes);
// The same text into `text`, whose capacity is reused: for a file read line by line.
void decodeText(QByteArrayView bytes, QString& text);

// The text of bytes that are valid UTF-8; nothing otherwise.
std::optional<QString> decodeUtf8(QByteArrayView bytes);

QString decodeWindows1252(QByteArrayView bytes);
// Characters Windows-1252 cannot hold become "?".
QByteArray encodeWindows1252(QStringView text);

// `text` with every character that XML 1.0 cannot carry replaced by U+FFFD.
QString xmlSafe(QString text);

// Appends to `out` what write(char* at) writes there, given room for `bound`
// bytes; write returns the end of what it wrote. The append forms of the
// writers at a cursor.
template <typename Write> void appendWritten(std::string& out, std::size_t bound, Write write) {
    const std::size_t start = out.size();
    out.resize(start + bound);
    out.resize(static_cast<std::size_t>(write(out.data() + start) - out.data()));
}

// `text` appended to `out` in UTF-8 as XML character data: "&", "<" and ">" as
// entities, every character XML 1.0 cannot carry as U+FFFD, as xmlSafe does.
void appendXmlText(std::string& out, QStringView text);
// The same bytes written at `out`, which has room for xmlTextBound(text); returns
// the end of what was written.
constexpr std::size_t xmlTextBound(QStringView text) {
    return 5 * static_cast<std::size_t>(text.size()); // "&amp;" for one "&"
}
char* writeXmlText(char* out, QStringView text);

} // namespace renditor
