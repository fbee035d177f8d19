// A run on several threads writes byte for byte what one thread writes.
#include "batch/run/principale.h"

#include "FileSizeLimit.h"
#include "LocaleScope.h"
#include "TempProgramFolder.h"

#include <QDir>
#include <QRegularExpression>
#include <QStringList>
#include <cstdarg>
#include <cstdio>
#include <gtest/gtest.h>
#include <random>

using namespace renditor;

namespace {

// Whole numbers only: the C library's locale does not touch them.
QByteArray printed(const char* format, ...) {
    char text[64];
    va_list values;
    va_start(values, format);
    std::vsnprintf(text, sizeof text, format, values);
    va_end(values);
    return text;
}

// Good purchases of every frequency and maturity, with a bad field, a wrong
// field count or a calculation that cannot be done mixed in.
QByteArray mixedBonds(int lines) {
    std::mt19937 random(29);
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    const char* const wrong[] = {"x",    "1,5",         "1.000,5", "-0",     "2,5e1",
                                 " 12 ", "31/02/2006",  "0",       "5/3/06", "1E400",
                                 "12.",  "99999999999", ""};
    QByteArray text;
    for (int i = 1; i <= lines; ++i) {
        const int trade = 2000 + pick(25);
        QList<QByteArray> f = {
            "Titolo <" + QByteArray::number(i) + "> & è",
            "IT" + QByteArray::number(i),
            printed("%02d/%02d/%d", 1 + pick(28), 1 + pick(12), trade - 1 - pick(5)),
            printed("%d.%02d", 90 + pick(10), pick(100)),
            printed("%d,%02d", pick(8), pick(100)),
            QByteArray::number(pick(3) == 0 ? 1
                               : pick(2)    ? 2
                                            : 4),
            printed("%02d/%02d/%d", 1 + pick(28), 1 + pick(12), trade),
            printed("%d.%03d", 80 + pick(40), pick(1000)),
            QByteArray::number(1000 * (1 + pick(100))),
            printed("%02d/%02d/%d", 1 + pick(28), 1 + pick(12), trade + 1 + pick(45)),
            "100"};
        if (pick(4) == 0)
            f[1 + pick(10)] = wrong[pick(static_cast<int>(std::size(wrong)))];
        if (pick(50) == 0)
            f.append("in più");
        text += f.join(';') + (pick(10) == 0 ? "\r\n" : "\n");
    }
    return text;
}

QByteArray withoutStamps(QByteArray log) {
    static const QRegularExpression stamp(QStringLiteral("(^|\r\n)\\d{14} - "));
    return QString::fromUtf8(log).replace(stamp, QStringLiteral("\\1")).toUtf8();
}

TEST(ParallelRunTest, ManyThreadsWriteWhatOneThreadWrites) {
    TempProgramFolder folder;
    folder.write("bonds.txt", mixedBonds(3000));
    for (const char* name : {"it_IT", "en_US"}) {
        LocaleScope locale(name);
        ASSERT_EQ(principale::runBatch({u"-j"_qs, u"1"_qs, u"bonds.txt"_qs, u"XML"_qs}), 0);
        const QByteArray xml = folder.read("data/bonds.txt.xml");
        const QByteArray log = withoutStamps(folder.read("data/bonds.txt.xml.log"));
        ASSERT_TRUE(xml.contains("<ControvaloreAcquisto>"));
        ASSERT_TRUE(log.contains(" elaborata correttamente"));
        ASSERT_TRUE(log.contains("ERRORE:"));
        for (const QStringList& jobs :
             {QStringList{u"-j"_qs, u"8"_qs}, QStringList{u"--jobs"_qs, u"3"_qs}, QStringList{}}) {
            ASSERT_EQ(principale::runBatch(jobs + QStringList{u"bonds.txt"_qs, u"XML"_qs}), 0);
            EXPECT_TRUE(folder.read("data/bonds.txt.xml") == xml)
                << name << " " << jobs.join(' ').toStdString();
            EXPECT_EQ(withoutStamps(folder.read("data/bonds.txt.xml.log")), log)
                << name << " " << jobs.join(' ').toStdString();
        }
    }
}

// The portfolio's sums are made on the workers: merged, they give the bits
// one thread gives, in the XML and on the page.
TEST(ParallelRunTest, ThePortfolioOfManyThreadsIsThatOfOne) {
    TempProgramFolder folder;
    folder.write("bonds.txt", mixedBonds(3000));
    LocaleScope locale("it_IT");
    ASSERT_EQ(
        principale::runBatch({u"--portafoglio"_qs, u"-j"_qs, u"1"_qs, u"bonds.txt"_qs, u"XML"_qs}),
        0);
    const QByteArray xml = folder.read("data/bonds.txt.xml");
    ASSERT_TRUE(xml.contains("<IncassiNetti>"));
    for (const char* jobs : {"8", "3"}) {
        ASSERT_EQ(principale::runBatch({u"--portafoglio"_qs, u"-j"_qs, QString::fromLatin1(jobs),
                                        u"bonds.txt"_qs, u"XML"_qs}),
                  0);
        EXPECT_TRUE(folder.read("data/bonds.txt.xml") == xml) << jobs;
    }
}

// A disk that fills up part-way: the run stops soon after, whichever thread
// did the write, and the earlier result stays.
TEST(ParallelRunTest, AWriteThatFailsPartWayStopsTheRun) {
    TempProgramFolder folder;
    // About 7 MiB of XML against a limit of 1 MiB: a writer thread that runs
    // behind the workers by its bounded buffer (some two thousand lines)
    // still stops the run long before its end.
    folder.write("bonds.txt", mixedBonds(10000));
    LocaleScope locale("it_IT");
    for (const char* jobs : {"1", "4"}) {
        folder.write("data/bonds.txt.xml", "precedente");
        int status = 0;
        {
            const FileSizeLimit full(1 << 20);
            ::testing::internal::CaptureStderr();
            status = principale::runBatch(
                {u"-j"_qs, QString::fromLatin1(jobs), u"bonds.txt"_qs, u"XML"_qs});
            ::testing::internal::GetCapturedStderr();
        }
        EXPECT_EQ(status, 1) << jobs;
        EXPECT_EQ(folder.read("data/bonds.txt.xml"), "precedente") << jobs;
        const QByteArray log = folder.read("data/bonds.txt.xml.log");
        EXPECT_TRUE(log.contains(" - ERRORE: scrittura del file XML di appoggio non riuscita: "))
            << jobs;
        EXPECT_FALSE(log.contains("Elaborato riga ->10000\r\n")) << jobs;
        EXPECT_EQ(QDir(folder.path("data")).entryList(QDir::Files),
                  (QStringList{u"bonds.txt.xml"_qs, u"bonds.txt.xml.log"_qs}))
            << jobs;
    }
}

} // namespace
