#include "platform/PendingFile.h"

#include "TempFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace renditor;

namespace {

// Blocks that differ from one another, so that a block lost or written twice shows.
QByteArray block(int number) {
    QByteArray bytes(1 << 20, char('a' + number % 26));
    bytes.replace(0, 12, QByteArray::number(number).rightJustified(12, '0'));
    return bytes;
}

// Large enough for the flushes made while the file grows.
constexpr int Blocks = 40;

TEST(PendingFileTest, ALargeFileIsCommittedWholeAndOneDiscardedPartWayLeavesNothing) {
    TempFolder folder;
    folder.write("risultato", "precedente");
    QByteArray expected;
    {
        PendingFile file(folder.path("risultato"));
        ASSERT_TRUE(file.open());
        for (int i = 0; i < Blocks; ++i) {
            ASSERT_TRUE(file.write(block(i)));
            expected += block(i);
        }
        ASSERT_TRUE(file.commit()) << file.errorString().toStdString();
    }
    EXPECT_TRUE(folder.read("risultato") == expected);

    for (const bool byDestructor : {false, true}) {
        PendingFile file(folder.path("risultato"));
        ASSERT_TRUE(file.open());
        for (int i = 0; i < Blocks / 2; ++i)
            ASSERT_TRUE(file.write(block(Blocks - i)));
        if (!byDestructor)
            file.discard();
    }
    EXPECT_TRUE(folder.read("risultato") == expected);
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{u"risultato"_qs});
}

// A link, or a chain of them, stands for the file at its end, which takes the
// new content: every link stays a link, and a chain that ends nowhere yet ends
// in the new file.
TEST(PendingFileTest, ALinkOrAChainOfLinksReplacesTheFileAtItsEnd) {
    const struct {
        const char* name;
        QStringList links; // each names the next; the last names "fine"
        bool fileThere;
    } cases[] = {
        {"one link", {"a"}, true},
        {"a chain of three", {"a", "b", "c"}, true},
        {"a chain to no file yet", {"a", "b"}, false},
    };
    for (const auto& c : cases) {
        TempFolder folder;
        if (c.fileThere)
            folder.write("fine", "precedente");
        for (qsizetype i = 0; i < c.links.size(); ++i)
            ASSERT_TRUE(QFile::link(i + 1 < c.links.size() ? c.links[i + 1] : u"fine"_qs,
                                    folder.path(c.links[i])));
        PendingFile file(folder.path(c.links.first()));
        ASSERT_TRUE(file.open()) << c.name << ": " << file.errorString().toStdString();
        ASSERT_TRUE(file.write("nuovo"));
        ASSERT_TRUE(file.commit()) << c.name;
        EXPECT_EQ(folder.read("fine"), "nuovo") << c.name;
        for (const QString& link : c.links)
            EXPECT_TRUE(QFileInfo(folder.path(link)).isSymLink()) << c.name;
    }
}

} // namespace
