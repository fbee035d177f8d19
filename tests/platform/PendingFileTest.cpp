/*
 * Writes a file of many megabytes through PendingFile and checks that the target changes only on
 * commit, and that an abandoned write keeps the earlier content.
 */
#include "platform/PendingFile.h"

#include "TempFolder.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace renditor;

namespace {

// Blocks that differ from one another, so that a block lost or written twice shows.
QByteArray block(int number) {
    QByteArray bytes(1 << 20, char('a' + number % 26));
    // The fill letter repeats every 26 blocks, so the number is what tells block 1 from block 27.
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

    // The second round never calls discard() and leaves the clean-up to the destructor.
    for (const bool byDestructor : {false, true}) {
        PendingFile file(folder.path("risultato"));
        ASSERT_TRUE(file.open());
        for (int i = 0; i < Blocks / 2; ++i)
            ASSERT_TRUE(file.write(block(Blocks - i)));
        if (!byDestructor)
            file.discard();
    }
    EXPECT_TRUE(folder.read("risultato") == expected);
    // The target must be the only file left, with no partial one beside it.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{u"risultato"_qs});
}

} // namespace
