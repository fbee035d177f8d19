#include "platform/TextEncoding.h"

#include "QtPrinters.h"

#include <QByteArray>
#include <QString>
#include <gtest/gtest.h>

using namespace renditor;

namespace {

TEST(TextEncodingTest, ALineIsUtf8WhenItCanBeAndWindows1252Otherwise) {
    struct Case {
        const char* name;
        QByteArray bytes;
        QString text;
    };
    const Case cases[] = {
        {"plain ASCII", "Caffe", u"Caffe"_qs},
        {"the last ASCII byte", "\x7F", QString(QChar(0x7F))},
        {"UTF-8", "Caff\xC3\xA8", u"Caffè"_qs},
        {"UTF-8 at U+00FF", "\xC3\xBF", u"ÿ"_qs},
        {"UTF-8 at U+0100", "\xC4\x80", QString(QChar(0x100))},
        {"the first byte above ASCII", "\x80", u"€"_qs},
        {"a byte the code page leaves undefined", "\x81", QString(QChar(0xFFFD))},
        {"the last of the code page's own", "\x9F", u"Ÿ"_qs},
        {"the first Latin-1 byte", "\xA0", QString(QChar(0xA0))},
        {"the last byte", "\xFF", u"ÿ"_qs},
        {"Windows-1252", "Caff\xE8", u"Caffè"_qs},
        {"a UTF-8 sequence cut short", "\xC3", u"Ã"_qs},
        // One byte that is not UTF-8 makes the whole line Windows-1252.
        {"mixed", "\xC3\xA8\xE8", u"Ã¨è"_qs},
    };
    // Into one buffer reused from line to line, as a batch reads its file:
    // longer, shorter, of every kind, nothing left over from the line before.
    QString reused = u"a longer line left over from the previous one"_qs;
    for (const Case& c : cases) {
        EXPECT_EQ(decodeText(c.bytes), c.text) << c.name;
        decodeText(c.bytes, reused);
        EXPECT_EQ(reused, c.text) << c.name << ", reused";
    }
}

TEST(TextEncodingTest, Windows1252HoldsWhatItCanAndQuestionMarksTheRest) {
    struct Case {
        QString text;
        QByteArray bytes;
    };
    const Case cases[] = {
        {QString(QChar(0x7F)), "\x7F"},
        {QString(QChar(0x80)), "?"}, // a control, not the euro
        {u"€"_qs, "\x80"},
        {u"Ÿ"_qs, "\x9F"},
        {QString(QChar(0xA0)), "\xA0"},
        {u"ÿ"_qs, "\xFF"},
        {QString(QChar(0x100)), "?"},
        {QString(QChar(0xFFFD)), "?"},
        {u"Caffè 10 €"_qs, "Caff\xE8 10 \x80"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(encodeWindows1252(c.text), c.bytes) << c.text.toStdString();

    // Every byte the code page defines comes back as it was.
    for (int byte = 0; byte < 256; ++byte) {
        const QByteArray one(1, char(byte));
        const QString text = decodeWindows1252(one);
        if (text != QString(QChar(0xFFFD))) {
            EXPECT_EQ(encodeWindows1252(text), one) << byte;
        }
    }
}

} // namespace
