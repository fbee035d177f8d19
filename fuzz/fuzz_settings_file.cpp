// Any bytes as the settings file: reading never fails, a value written then
// reads back as written, within the 254-character limit, and every other line
// of the file is still there, byte for byte and in its order.
//
// Input: two bytes giving the length of the file's part, the file's bytes,
// then the value to write (as UTF-8).
#include "FuzzSupport.h"

#include "platform/ProgramFolder.h"
#include "settings/FileINI.h"

#include <QFile>
#include <QTemporaryDir>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static QTemporaryDir folder;
    static const bool ready = [] {
        renditor::setProgramFolder(folder.path());
        return true;
    }();
    (void)ready;
    if (size < 2)
        return 0;
    const std::size_t fileSize = std::min<std::size_t>(size - 2, (data[0] << 8) | data[1]);
    const char* bytes = reinterpret_cast<const char*>(data) + 2;
    {
        QFile file(renditor::FileINI::path());
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(bytes, qint64(fileSize));
    }
    QString value = QString::fromUtf8(bytes + fileSize, qsizetype(size - 2 - fileSize));
    // A line of the file cannot hold these; they are written as blanks.
    value.replace(u'\r', u' ').replace(u'\n', u' ').replace(QChar(0), u' ');

    {
        const renditor::FileINI::Snapshot file;
        (void)file.ReadFromFile(u"GLOBALI"_qs, u"AliquotaTassazione"_qs, u"12,5"_qs);
        (void)file.ValueTooLong(u"GLOBALI"_qs, u"AliquotaTassazione"_qs);
        (void)file.ReadFromFile(u"COMMISSIONI"_qs, u"Scenari"_qs, u"0"_qs);
    }

    renditor::FileINI::Changes changes;
    changes.write(u"COMMISSIONI"_qs, u"Scenario1Descrizione"_qs, value);
    const auto failure = renditor::FileINI::apply(changes);
    if (value.size() > renditor::FileINI::MaxLength) {
        if (!failure)
            fuzz::broken("a value over 255 characters is refused", value);
        return 0;
    }
    if (failure)
        fuzz::broken("the write succeeds", value + QStringLiteral("\n") + failure->reason);
    const QString fallback = u"\u2400nessuno"_qs;
    const QString read = renditor::FileINI::Snapshot().ReadFromFile(
        u"commissioni"_qs, u"scenario1descrizione"_qs, fallback);
    QString expected = value.left(254);
    if (value.size() > 254 && value.at(253).isHighSurrogate())
        expected.chop(1);
    if (expected.isEmpty())
        expected = fallback;
    if (read != expected)
        fuzz::broken("the value reads back as written", value + QStringLiteral("\n<>\n") + read);

    // Around the written entry the file is as it was: at most one line of it
    // replaced, and at most a header, the entry and a final line feed added.
    QFile written(renditor::FileINI::path());
    if (!written.open(QIODevice::ReadOnly))
        fuzz::broken("the file can be read again", value);
    const QList<QByteArray> after = written.readAll().split('\n');
    const QList<QByteArray> before = QByteArray(bytes, qsizetype(fileSize)).split('\n');
    qsizetype same = 0;
    while (same < before.size() && same < after.size() && before[same] == after[same])
        ++same;
    qsizetype sameAtEnd = 0;
    while (sameAtEnd < before.size() - same && sameAtEnd < after.size() - same &&
           before[before.size() - 1 - sameAtEnd] == after[after.size() - 1 - sameAtEnd])
        ++sameAtEnd;
    if (before.size() - same - sameAtEnd > 1 || after.size() - same - sameAtEnd > 3)
        fuzz::broken("the lines a write does not change are kept", value);
    return 0;
}
