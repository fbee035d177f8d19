#include "platform/PendingFile.h"

#include "TempFolder.h"
#include "UnprivilegedUser.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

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

// What a replacement met, for the tables below: the reason of a refusal
// (empty when the file was replaced) and the bytes under each name after it.
struct Replacement {
    QString refusal;
    QByteArray result, target;
};

enum class Named { File, LinkToFile };

// Replaces "risultato" in `folder`, a file of `mode` or a link to one
// ("bersaglio"), as the current user.
Replacement replace(const TempFolder& folder, Named named, mode_t mode, PendingFile::Links links) {
    const QString target = folder.path(named == Named::File ? "risultato" : "bersaglio");
    folder.write(named == Named::File ? "risultato" : "bersaglio", "precedente");
    ::chmod(QFile::encodeName(target).constData(), mode);
    if (named == Named::LinkToFile)
        QFile::link(target, folder.path("risultato"));
    PendingFile file(folder.path("risultato"), links);
    Replacement seen;
    if (!file.open() || !file.write("nuovo") || !file.commit())
        seen.refusal = file.errorString();
    seen.result = folder.read("risultato");
    seen.target = folder.read("bersaglio");
    return seen;
}

struct RuleCase {
    const char* what;
    Named named;
    mode_t mode;
    PendingFile::Links links;
    const char* refusal; // empty: replaced
};

void expectRule(const TempFolder& folder, const RuleCase& c, const Replacement& seen) {
    const bool replaced = !*c.refusal;
    EXPECT_EQ(seen.refusal, QString::fromUtf8(c.refusal)) << c.what;
    EXPECT_EQ(seen.result, replaced ? "nuovo" : "precedente") << c.what;
    if (c.named == Named::LinkToFile) {
        // The link stays a link: only what it names may change.
        EXPECT_TRUE(QFileInfo(folder.path("risultato")).isSymLink()) << c.what;
        EXPECT_EQ(seen.target, seen.result) << c.what;
    }
    struct stat status {};
    ASSERT_EQ(::stat(QFile::encodeName(folder.path("risultato")).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, c.mode) << c.what;
    QStringList left = QDir(folder.path()).entryList(QDir::Files | QDir::System);
    left.removeOne(u"bersaglio"_qs);
    EXPECT_EQ(left, QStringList{u"risultato"_qs}) << c.what;
}

const char* const Protected = "è protetto dalla scrittura";

// One rule for every file replaced, whoever runs it: a file the user may
// write is replaced, keeping its mode; one the user may not write is kept,
// though the folder would let a new file take its name. A link stands for
// what it names, unless links are refused: then what it names (a system
// file, say) stays as it is. Acted out as a user whom permissions stop and,
// where the suite runs as root, as the administrator, whom permissions do not
// stop and who is held to a file without write permission all the same.
TEST(PendingFileTest, AFileTheUserMayNotWriteIsKeptWhoeverRunsIt) {
    const RuleCase cases[] = {
        {"scrivibile", Named::File, 0640, PendingFile::Links::Followed, ""},
        {"0444", Named::File, 0444, PendingFile::Links::Followed, Protected},
        {"0400", Named::File, 0400, PendingFile::Links::Followed, Protected},
        {"collegamento seguito", Named::LinkToFile, 0640, PendingFile::Links::Followed, ""},
        {"collegamento a un file protetto", Named::LinkToFile, 0444, PendingFile::Links::Followed,
         Protected},
        {"collegamento rifiutato", Named::LinkToFile, 0640, PendingFile::Links::Refused,
         "è un collegamento simbolico, che non viene seguito"},
    };
    for (const bool asRoot : {false, true}) {
        if (asRoot && ::geteuid() != 0)
            continue;
        for (const RuleCase& c : cases) {
            TempFolder folder;
            Replacement seen;
            {
                // Set up as that user too, so that the files are the user's own.
                std::optional<UnprivilegedUser> user;
                if (!asRoot) {
                    user.emplace(folder.path());
                    if (!user->usable())
                        GTEST_SKIP() << "non si può agire come un utente senza privilegi";
                }
                seen = replace(folder, c.named, c.mode, c.links);
            }
            SCOPED_TRACE(asRoot ? "root" : "utente");
            expectRule(folder, c, seen);
        }
    }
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
