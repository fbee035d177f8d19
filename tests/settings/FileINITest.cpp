#include "settings/FileINI.h"

#include "FifoGuard.h"
#include "FileSizeLimit.h"
#include "NotAFile.h"
#include "QtPrinters.h"
#include "Succeeded.h"
#include "TempInstalledTree.h"
#include "TempProgramFolder.h"
#include "UnprivilegedUser.h"

#include <QDir>
#include <QFileInfo>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace renditor;

namespace {

class FileINITest : public ::testing::Test {
protected:
    // One key read, written or removed: a reading of its own, or one change
    // made as apply makes any.
    static QString read(const QString& section, const QString& key,
                        const QString& fallback = u"def"_qs) {
        return FileINI::Snapshot().ReadFromFile(section, key, fallback);
    }
    static bool tooLong(const QString& section, const QString& key) {
        return FileINI::Snapshot().ValueTooLong(section, key);
    }
    static std::optional<FileINI::Error> unreadable() { return FileINI::Snapshot().unreadable(); }
    static std::optional<FileINI::Error> write(const QString& section, const QString& key,
                                               const QString& value) {
        FileINI::Changes changes;
        changes.write(section, key, value);
        return FileINI::apply(changes);
    }
    static std::optional<FileINI::Error> remove(const QString& section, const QString& key) {
        FileINI::Changes changes;
        changes.remove(section, key);
        return FileINI::apply(changes);
    }
    QByteArray file() const { return folder.read("renditor.ini"); }
    // What the folder holds besides the lock file, which every write leaves:
    // a temporary file left behind would show here.
    QStringList entries(QDir::Filters filters = QDir::Files) const {
        QStringList names = QDir(folder.path()).entryList(filters | QDir::NoDotAndDotDot);
        names.removeOne(u"renditor.ini.lock"_qs);
        return names;
    }
    // The reason of a refusal or failure, after checking that it names the file.
    QString reason(const std::optional<FileINI::Error>& error) const {
        if (!error)
            return u"(riuscito)"_qs;
        EXPECT_EQ(error->path, folder.path("renditor.ini"));
        return error->reason;
    }

    TempProgramFolder folder;
};

TEST_F(FileINITest, MissingFileGivesDefaultsAndTheFirstWriteCreatesIt) {
    EXPECT_EQ(read("GLOBALI", "AliquotaTassazione", "12,5"), u"12,5");
    EXPECT_EQ(read("COMMISSIONI", "Scenari", "0"), u"0");
    EXPECT_FALSE(folder.exists("renditor.ini"));
    EXPECT_TRUE(succeeded(write("COMMISSIONI", "Scenari", "2")));
    EXPECT_EQ(file(), "[COMMISSIONI]\nScenari=2\n");
    EXPECT_EQ(read("commissioni", "SCENARI"), u"2");
}

TEST_F(FileINITest, LengthLimitsOfWritesAndReads) {
    const QString limit(255, u'x');
    EXPECT_TRUE(succeeded(write("S", "k", limit)));
    EXPECT_EQ(read("S", "k"), limit.left(254));
    // A reader is told of the cut, so that it can refuse the value.
    EXPECT_TRUE(tooLong("S", "k"));
    EXPECT_TRUE(succeeded(write("S", "k", limit.left(254))));
    EXPECT_FALSE(tooLong("S", "k"));
    EXPECT_FALSE(tooLong("S", "assente"));
    EXPECT_TRUE(succeeded(write("S", "k", limit)));

    const QByteArray before = file();
    const QString tooLong = u"Can't write more than 255 characters for key or value."_qs;
    EXPECT_EQ(reason(write("S", "k", limit + u'y')), tooLong);
    EXPECT_EQ(reason(write("S", QString(256, u'k'), "v")), tooLong);
    EXPECT_EQ(file(), before);
}

TEST_F(FileINITest, EmptyValueReadsAsTheDefault) {
    folder.write("renditor.ini", "[GLOBALI]\nAliquotaTassazione=\n");
    EXPECT_EQ(read("GLOBALI", "AliquotaTassazione", "12,5"), u"12,5");
    EXPECT_EQ(read("GLOBALI", "Assente", "12,5"), u"12,5");
    EXPECT_EQ(read("ASSENTE", "AliquotaTassazione", "12,5"), u"12,5");
}

TEST_F(FileINITest, NamesWrittenByHandInSmallLettersAreFound) {
    folder.write("renditor.ini", "[globali]\r\naliquotatassazione = 20\r\n");
    EXPECT_EQ(read("GLOBALI", "AliquotaTassazione"), u"20");
}

TEST_F(FileINITest, ValuesReadBackAsWritten) {
    const QStringList values = {
        u"  spazi intorno  "_qs,
        u"a=b"_qs,
        u"; non un commento"_qs,
        u"# nemmeno"_qs,
        u"[sezione]"_qs,
        u"Società più € ✓"_qs,
        u"\"tra virgolette\""_qs,
        u"\""_qs,
        u"\"\""_qs,
        u"x\"y"_qs,
        u"\t"_qs,
        u"<<<EOF"_qs,
    };
    for (int i = 0; i < values.size(); ++i)
        ASSERT_TRUE(
            succeeded(write("COMMISSIONI", u"Scenario%1Descrizione"_qs.arg(i + 1), values[i])));
    for (int i = 0; i < values.size(); ++i)
        EXPECT_EQ(read("COMMISSIONI", u"Scenario%1Descrizione"_qs.arg(i + 1)), values[i]) << i;
}

TEST_F(FileINITest, LineBreaksAndNulCannotBeHeldAndBecomeBlanks) {
    ASSERT_TRUE(succeeded(write("S", "k", QStringLiteral("a\nb\rc") + QChar(0) + u'd')));
    EXPECT_EQ(read("S", "k"), u"a b c d");
    EXPECT_EQ(file(), "[S]\nk=a b c d\n");
}

// Bytes of a literal that holds NULs, without its terminator.
template <std::size_t N> QByteArray bytes(const char (&literal)[N]) {
    return QByteArray(literal, N - 1);
}

TEST_F(FileINITest, ANulByteInTheFileLosesNothingAfterIt) {
    folder.write("renditor.ini", bytes("[A]\nx=1\0zz\n[B]\ny=2\n\0"));
    EXPECT_EQ(read("B", "y"), u"2");
    EXPECT_EQ(read("A", "x"), u"1 zz");
    EXPECT_TRUE(succeeded(write("C", "k", "v")));
    EXPECT_EQ(file(), bytes("[A]\nx=1\0zz\n[B]\ny=2\n\0\n[C]\nk=v\n"));
}

TEST_F(FileINITest, HandWrittenContentSurvivesWrites) {
    const QByteArray original = "; impostazioni di Renditor\n"
                                "\n"
                                "[GLOBALI]\n"
                                "; aliquota in percentuale\n"
                                "AliquotaTassazione=26\n"
                                "\n"
                                "\n"
                                "[ALTRO]\n"
                                "Chiave=valore\n";
    folder.write("renditor.ini", original);
    EXPECT_TRUE(succeeded(write("COMMISSIONI", "Scenari", "1")));
    EXPECT_EQ(file(), original + "[COMMISSIONI]\nScenari=1\n");
    EXPECT_TRUE(succeeded(write("GLOBALI", "AliquotaTassazione", "12,5")));
    EXPECT_TRUE(succeeded(remove("COMMISSIONI", "Scenari")));
    QByteArray expected = original;
    expected.replace("=26", "=12,5");
    EXPECT_EQ(file(), expected + "[COMMISSIONI]\n");
}

TEST_F(FileINITest, DeletingRemovesOneKeyAndAMissingKeyChangesNothing) {
    folder.write("renditor.ini", "[S]\na=1\nb=2\n");
    EXPECT_TRUE(succeeded(remove("s", "A")));
    EXPECT_EQ(file(), "[S]\nb=2\n");
    const QByteArray before = file();
    EXPECT_TRUE(succeeded(remove("S", "assente")));
    EXPECT_TRUE(succeeded(remove("ASSENTE", "b")));
    EXPECT_EQ(file(), before);

    const QString empty = u"Null string parameter not allowed for DeleteFromFile."_qs;
    EXPECT_EQ(reason(remove("", "b")), empty);
    EXPECT_EQ(reason(remove("S", "")), empty);
    EXPECT_EQ(file(), before);
}

TEST_F(FileINITest, OlderPlatformFilesInWindows1252AreReadAndKept) {
    const QByteArray original = "[COMMISSIONI]\nScenario1Descrizione=Societ\xe0 \x80\n";
    folder.write("renditor.ini", original);
    EXPECT_EQ(read("COMMISSIONI", "Scenario1Descrizione"), u"Società €");
    EXPECT_TRUE(succeeded(write("COMMISSIONI", "Scenari", "1")));
    EXPECT_EQ(file(), original + "Scenari=1\n");
    // A line the program writes is UTF-8.
    EXPECT_TRUE(succeeded(write("COMMISSIONI", "Scenario1Descrizione", "Più")));
    EXPECT_EQ(file(), "[COMMISSIONI]\nScenario1Descrizione=Pi\xc3\xb9\nScenari=1\n");
}

// Each line is decoded on its own, and a save writes back every line it does
// not change exactly as it was.
TEST_F(FileINITest, MixedEncodingsAreDecodedLineByLineAndKeptByteForByte) {
    struct Case {
        const char* what;
        QByteArray original;
        const char *section, *key, *stored, *value;
        int line;           // of the key, from 0
        QByteArray changed; // what that line becomes
    };
    const Case cases[] = {
        // A Windows-1252 comment does not turn the UTF-8 of the next line into "CaffÃ¨".
        {"codifiche miste",
         "[COMMISSIONI]\r\n; tariffe del 2003 \x96 non pi\xf9 in uso\r\n"
         "Scenario1Descrizione=Caff\xc3\xa8\r\nScenari=1\r\n",
         "COMMISSIONI", "Scenario1Descrizione", "Caffè", "Tè", 2,
         "Scenario1Descrizione=T\xc3\xa8\r"},
        // The mark is no part of the first section's name, whatever the
        // encoding of the rest of its line, and stays in the file.
        {"marca di ordine dei byte",
         "\xEF\xBB\xBF[GLOBALI] ; aliquota in percentuale \x96 26 \xe8 il 2014\n"
         "AliquotaTassazione=26\n; nota \xe0 mano\n",
         "GLOBALI", "AliquotaTassazione", "26", "20", 1, "AliquotaTassazione=20"},
        // A changed entry keeps its spacing; a key in Windows-1252 becomes UTF-8.
        {"spazi e chiave", "[S]\n  Chiave\xe8 =\tvecchio \xe0\n\xe8=1\n", "S", "Chiave\xc3\xa8",
         "vecchio à", "nuovo", 1, "  Chiave\xc3\xa8 =\tnuovo"},
    };
    for (const Case& c : cases) {
        folder.write("renditor.ini", c.original);
        const QString key = QString::fromUtf8(c.key);
        EXPECT_EQ(read(c.section, key), QString::fromUtf8(c.stored)) << c.what;
        EXPECT_TRUE(succeeded(write(c.section, key, QString::fromUtf8(c.value))));
        QList<QByteArray> expected = c.original.split('\n');
        expected[c.line] = c.changed;
        EXPECT_EQ(file(), expected.join('\n')) << c.what;
    }
}

TEST_F(FileINITest, SeveralChangesAreOneReplacementOrNone) {
    const QByteArray original = "[S]\na=1\nb=2\n";
    folder.write("renditor.ini", original);
    FileINI::Changes changes;
    changes.remove("S", "a");
    changes.write("S", "c", "3");
    changes.write("T", "d", "4");
    changes.write("S", "a", "5"); // after its removal: added again at the end
    EXPECT_TRUE(succeeded(FileINI::apply(changes)));
    EXPECT_EQ(file(), "[S]\nb=2\nc=3\na=5\n[T]\nd=4\n");

    // One refused change refuses them all.
    folder.write("renditor.ini", original);
    FileINI::Changes refused;
    refused.write("S", "a", "nuovo");
    refused.write("S", "b", QString(256, u'x'));
    EXPECT_EQ(reason(FileINI::apply(refused)),
              u"Can't write more than 255 characters for key or value.");
    EXPECT_EQ(file(), original);

    // A replacement that cannot be written leaves the file as it was.
    FileINI::Changes many;
    for (int n = 1; n <= 20; ++n)
        many.write("S", u"Chiave%1"_qs.arg(n), u"valore"_qs);
    {
        FileSizeLimit full(64);
        EXPECT_FALSE(reason(FileINI::apply(many)).isEmpty());
    }
    EXPECT_EQ(file(), original);
    EXPECT_EQ(entries(), QStringList{u"renditor.ini"_qs});
}

TEST_F(FileINITest, AFailedWriteLeavesThePreviousFileWhole) {
    const QByteArray original = "[S]\nk=vecchio\n";
    folder.write("renditor.ini", original);
    {
        FileSizeLimit full(64);
        EXPECT_NE(reason(write("S", "k", QString(200, u'n'))), u"(riuscito)");
    }
    EXPECT_EQ(file(), original);
    EXPECT_EQ(entries(), QStringList{u"renditor.ini"_qs});

    // A program folder that does not exist.
    setProgramFolder(folder.path("assente/sotto"));
    const auto failure = write("S", "k", "nuovo");
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->path, folder.path("assente/sotto/renditor.ini"));
    EXPECT_FALSE(failure->reason.isEmpty());
    EXPECT_FALSE(folder.exists("assente"));
    EXPECT_FALSE(unreadable()); // missing is not unreadable
}

// Only a regular file is the settings file. A folder, a FIFO or a device under
// its name is never opened (a FIFO would hold the reader until some writer
// came): reads give their defaults, writes and deletions are refused with the
// reason, and what stands under the name stays.
TEST_F(FileINITest, OnlyARegularFileIsTheSettingsFile) {
    const QString name = folder.path("renditor.ini");
    const QByteArray encoded = QFile::encodeName(name);
    for (const NotAFile& c : NotAFiles) {
        ASSERT_TRUE(c.make(encoded.constData())) << c.reason;
        FifoGuard guard(name);
        const QString expected = QString::fromUtf8(c.reason);
        EXPECT_EQ(reason(unreadable()), expected);
        EXPECT_EQ(read("S", "k"), u"def");
        EXPECT_EQ(reason(write("S", "k", "nuovo")), expected);
        EXPECT_EQ(reason(remove("S", "k")), expected);
        EXPECT_FALSE(guard.release()) << "aperta in lettura: " << c.reason;
        struct stat status {};
        ASSERT_EQ(::stat(encoded.constData(), &status), 0);
        EXPECT_EQ(status.st_mode & S_IFMT, c.type) << c.reason;
        ::remove(encoded.constData());
    }
    EXPECT_EQ(entries(QDir::AllEntries), QStringList());
}

// The settings file kept elsewhere, behind one link or a chain of them: it is
// read and written where the chain ends, and the links stay.
TEST_F(FileINITest, ASettingsFileBehindLinksIsReadAndWrittenWhereTheyEnd) {
    for (const QStringList& chain :
         {QStringList{u"vero.ini"_qs}, QStringList{u"b.ini"_qs, u"c.ini"_qs, u"vero.ini"_qs}}) {
        folder.write("vero.ini", "[S]\nk=vecchio\n");
        QString from = u"renditor.ini"_qs;
        for (const QString& to : chain) {
            QFile::remove(folder.path(from));
            ASSERT_TRUE(QFile::link(to, folder.path(from)));
            from = to;
        }
        EXPECT_EQ(read("S", "k"), u"vecchio");
        EXPECT_TRUE(succeeded(write("S", "k", "nuovo"))) << chain.size();
        EXPECT_EQ(folder.read("vero.ini"), "[S]\nk=nuovo\n");
        EXPECT_TRUE(QFileInfo(folder.path("renditor.ini")).isSymLink());
        for (const QString& link : chain.mid(0, chain.size() - 1))
            EXPECT_TRUE(QFileInfo(folder.path(link)).isSymLink());
    }
}

// A file the user may not write is kept as it is, though its folder would let
// a new file take its name; a file the user may write is replaced, keeping its
// mode. Acted out as a user whom permissions stop, and, when the suite runs as
// root, once more as the administrator, who is held to a file without write
// permission as well.
TEST_F(FileINITest, AWriteProtectedFileIsNotReplaced) {
    const QByteArray original = "[S]\nk=vecchio\n";
    const QByteArray encoded = QFile::encodeName(folder.path("renditor.ini"));
    struct Case {
        mode_t mode;
        const char* reason; // nothing when the write is made
    };
    const Case cases[] = {{0444, "è protetto dalla scrittura"},
                          {0400, "è protetto dalla scrittura"},
                          {0640, nullptr}};
    for (const bool asRoot : {false, true}) {
        if (asRoot && ::geteuid() != 0)
            continue;
        for (const Case& c : cases) {
            folder.write("renditor.ini", original);
            ASSERT_EQ(::chmod(encoded.constData(), c.mode), 0);
            std::optional<UnprivilegedUser> user;
            if (!asRoot) {
                user.emplace(folder.path());
                if (!user->usable())
                    GTEST_SKIP() << "non si può agire come un utente senza privilegi";
            }
            const auto result = write("S", "k", "nuovo");
            if (c.reason) {
                EXPECT_EQ(reason(result), QString::fromUtf8(c.reason)) << asRoot;
                EXPECT_EQ(file(), original) << asRoot;
            } else {
                EXPECT_TRUE(succeeded(result));
                EXPECT_EQ(file(), "[S]\nk=nuovo\n");
            }
            struct stat status {};
            ASSERT_EQ(::stat(encoded.constData(), &status), 0);
            EXPECT_EQ(status.st_mode & 07777, c.mode);
            EXPECT_EQ(entries(), QStringList{u"renditor.ini"_qs});
            // A change that alters nothing is no write and no refusal.
            EXPECT_TRUE(succeeded(remove("S", "assente"))) << c.mode;
        }
    }
}

// A settings file is small: one beyond a megabyte is something else under
// its name, refused without being read into memory (a 100 MB one is never
// read at all), and neither read nor replaced. Up to the bound it is a
// settings file like any other.
TEST_F(FileINITest, AFileBeyondAMegabyteIsRefusedUnread) {
    const QByteArray entry = "[S]\nk=fine\n";
    struct Case {
        qint64 size;
        bool read;
    } cases[] = {{FileINI::MaxFileSize, true},
                 {FileINI::MaxFileSize + 1, false},
                 {100 * 1024 * 1024, false}};
    for (const Case& c : cases) {
        // Comment lines up to the entry at the end; a sparse file for the largest.
        QByteArray text;
        if (c.size <= 2 * FileINI::MaxFileSize) {
            text = QByteArray(c.size - entry.size(), ';');
            for (qsizetype at = 79; at < text.size(); at += 80)
                text[at] = '\n';
            text.back() = '\n';
            text += entry;
            folder.write("renditor.ini", text);
        } else {
            folder.write("renditor.ini", entry);
            ASSERT_EQ(
                ::truncate(QFile::encodeName(folder.path("renditor.ini")).constData(), c.size), 0);
        }
        ASSERT_EQ(QFileInfo(folder.path("renditor.ini")).size(), c.size);
        if (c.read) {
            EXPECT_FALSE(unreadable()) << c.size;
            EXPECT_EQ(read("S", "k"), u"fine") << c.size;
            continue;
        }
        EXPECT_EQ(reason(unreadable()), u"è più grande di 1 MB") << c.size;
        EXPECT_EQ(read("S", "k"), u"def") << c.size;
        EXPECT_EQ(reason(write("S", "k", "nuovo")), u"è più grande di 1 MB");
        EXPECT_EQ(QFileInfo(folder.path("renditor.ini")).size(), c.size);
    }
}

// While another program holds the lock, a write waits for it, up to the
// bound, and then gives up leaving the file as it was; reads never wait. A
// lock file that cannot be locked is a failure of its own, with the reason.
TEST_F(FileINITest, AWriteWaitsForAnotherOnlyUpToItsBound) {
    const QByteArray original = "[S]\nk=vecchio\n";
    folder.write("renditor.ini", original);
    const auto wait = FileINI::lockWait();
    FileINI::setLockWait(std::chrono::milliseconds(50));
    const QByteArray lock = QFile::encodeName(FileINI::lockPath());
    EXPECT_EQ(FileINI::lockPath(), folder.path("renditor.ini.lock"));
    const int held = ::open(lock.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    const auto busy = write("S", "k", "nuovo");
    ASSERT_TRUE(busy);
    EXPECT_TRUE(busy->busy);
    EXPECT_EQ(reason(busy), u"il file è in uso da parte di un altro programma");
    EXPECT_EQ(read("S", "k"), u"vecchio");
    EXPECT_EQ(file(), original);
    ::close(held);
    EXPECT_TRUE(succeeded(write("S", "k", "nuovo")));
    EXPECT_EQ(read("S", "k"), u"nuovo");

    ASSERT_TRUE(QFile::remove(FileINI::lockPath()));
    ASSERT_TRUE(QDir().mkdir(FileINI::lockPath()));
    const auto unusable = write("S", "k", "altro");
    ASSERT_TRUE(unusable);
    EXPECT_FALSE(unusable->busy);
    EXPECT_TRUE(
        reason(unusable).startsWith(u"impossibile bloccare "_qs + FileINI::lockPath() + u": "_qs))
        << reason(unusable).toStdString();
    EXPECT_EQ(read("S", "k"), u"nuovo");
    FileINI::setLockWait(wait);
}

TEST_F(FileINITest, InstalledKeepsTheFileInTheUsersConfigurationFolder) {
    TempInstalledTree tree;
    EXPECT_EQ(FileINI::path(), tree.path("home/config/renditor/renditor.ini"));
    EXPECT_TRUE(succeeded(write("COMMISSIONI", "Scenari", "2")));
    EXPECT_EQ(tree.read("home/config/renditor/renditor.ini"), "[COMMISSIONI]\nScenari=2\n");
    EXPECT_EQ(read("COMMISSIONI", "Scenari"), u"2");
    EXPECT_TRUE(QDir(tree.path("usr/bin")).isEmpty());
    EXPECT_FALSE(folder.exists("renditor.ini"));
}

} // namespace
