// Any bytes as the settings file: reading never fails, and a value written
// then reads back as written, within the 254-character limit.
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

    (void)renditor::FileINI::ReadFromFile(u"GLOBALI"_qs, u"AliquotaTassazione"_qs, u"12,5"_qs);
    (void)renditor::FileINI::ReadFromFile(u"COMMISSIONI"_qs, u"Scenari"_qs, u"0"_qs);

    const auto failure = renditor::FileINI::WriteToFile(u"COMMISSIONI"_qs, u"Scenario1Descrizione"_qs, value);
    if (value.size() > renditor::FileINI::MaxLength) {
        if (!failure)
            fuzz::broken("a value over 255 characters is refused", value);
        return 0;
    }
    if (failure)
        fuzz::broken("the write succeeds", value + QStringLiteral("\n") + failure->reason);
    const QString fallback = u"\u2400nessuno"_qs;
    const QString read = renditor::FileINI::ReadFromFile(u"commissioni"_qs, u"scenario1descrizione"_qs, fallback);
    QString expected = value.left(254);
    if (value.size() > 254 && value.at(253).isHighSurrogate())
        expected.chop(1);
    if (expected.isEmpty())
        expected = fallback;
    if (read != expected)
        fuzz::broken("the value reads back as written", value + QStringLiteral("\n<>\n") + read);
    return 0;
}
