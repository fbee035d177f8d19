#include "platform/PrivateLibrary.h"

#include "TempFolder.h"

#include <QFile>
#include <algorithm>
#include <cstring>
#include <elf.h>
#include <gtest/gtest.h>
#include <link.h>

using namespace renditor;

namespace {

// The start of the page where the library's last loaded segment begins, from
// its program headers: cut there, the file lacks that whole page.
qsizetype pageOfLastLoadedSegment(const QByteArray& library) {
    ElfW(Ehdr) header;
    std::memcpy(&header, library.constData(), sizeof header);
    qsizetype page = 0;
    for (int i = 0; i < header.e_phnum; ++i) {
        ElfW(Phdr) segment;
        std::memcpy(&segment, library.constData() + header.e_phoff + i * sizeof segment,
                    sizeof segment);
        if (segment.p_type == PT_LOAD)
            page = std::max(page, qsizetype(segment.p_offset & ~(segment.p_align - 1)));
    }
    return page;
}

struct Table {
    const char* release;
    int answer;
};

// The program's libraries in a folder of the test's own, each case under a
// name of its own, as a library once opened stays open.
class PrivateLibraryTest : public ::testing::Test {
protected:
    PrivateLibraryTest() { privateLibrary::setFolder(folder.path()); }
    ~PrivateLibraryTest() override { privateLibrary::setFolder(QString()); }

    void install(const char* name) const {
        ASSERT_TRUE(QFile::copy(QStringLiteral(RENDITOR_TEST_LIBRARY),
                                folder.path(QString::fromLatin1(name))));
    }

    TempFolder folder;
};

TEST_F(PrivateLibraryTest, ATableOfThisReleaseIsTakenAnyOtherIsRefusedWithItsReason) {
    install("libuna.so");
    folder.write("librotta.so", "non una libreria");
    QFile::copy(QStringLiteral(RENDITOR_TEST_LIBRARY), folder.path("libcorta.so.intera"));
    const QByteArray whole = folder.read("libcorta.so.intera");
    folder.write("libcorta.so", whole.left(200));
    // Cut inside what the loader maps, headers whole: the loader itself would
    // map it, and its first touch of the missing page end the process.
    folder.write("libtroncata.so", whole.left(pageOfLastLoadedSegment(whole)));
    struct Case {
        const char* file;
        const char* entry;
        const char* reason; // empty: the table is taken
    };
    const Case cases[] = {
        {"libuna.so", "renditor_test_this_release", ""},
        {"libuna.so", "renditor_test_other_release",
         "libreria del programma di un'altra versione: %1/libuna.so (0.9.0)"},
        {"libuna.so", "renditor_test_no_table",
         "libreria del programma di un'altra versione: %1/libuna.so (nessuna)"},
        {"libuna.so", "renditor_test_missing",
         "libreria del programma non valida: %1/libuna.so (manca renditor_test_missing)"},
        {"libassente.so", "renditor_test_this_release",
         "libreria del programma mancante: %1/libassente.so"},
        {"librotta.so", "renditor_test_this_release",
         "libreria del programma non valida: %1/librotta.so ("},
        {"libcorta.so", "renditor_test_this_release",
         "libreria del programma non valida: %1/libcorta.so ("},
        {"libtroncata.so", "renditor_test_this_release",
         "libreria del programma non valida: %1/libtroncata.so (file incompleto: "},
    };
    for (const Case& c : cases) {
        QString reason;
        const Table* table = privateLibraryTable<Table>(c.file, c.entry, reason);
        if (*c.reason == '\0') {
            ASSERT_NE(table, nullptr) << c.entry << ": " << reason.toStdString();
            EXPECT_EQ(table->answer, 42);
        } else {
            EXPECT_EQ(table, nullptr) << c.file << " " << c.entry;
            EXPECT_TRUE(reason.startsWith(QString::fromUtf8(c.reason).arg(folder.path())))
                << reason.toStdString();
        }
    }
}

} // namespace
