#include "settings/FileINI.h"

#include "QtPrinters.h"
#include "RecordingToolkit.h"
#include "TempInstalledTree.h"
#include "TempProgramFolder.h"

#include <QDir>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>

using namespace renditor;

namespace {

class FileINITest : public ::testing::Test {
protected:
    QString read(const QString& section, const QString& key, const QString& fallback = u"def"_qs) {
        return FileINI::ReadFromFile(section, key, fallback);
    }
    QByteArray file() const { return folder.read("renditor.ini"); }

    TempProgramFolder folder;
    RecordingToolkit desktop;
};

TEST_F(FileINITest, MissingFileGivesDefaultsAndTheFirstWriteCreatesIt) {
    EXPECT_EQ(read("GLOBALI", "AliquotaTassazione", "12,5"), u"12,5");
    EXPECT_EQ(read("COMMISSIONI", "Scenari", "0"), u"0");
    EXPECT_FALSE(folder.exists("renditor.ini"));
    EXPECT_NE(FileINI::WriteToFile("COMMISSIONI", "Scenari", "2"), 0);
    EXPECT_EQ(file(), "[COMMISSIONI]\nScenari=2\n");
    EXPECT_EQ(read("commissioni", "SCENARI"), u"2");
}

TEST_F(FileINITest, LengthLimitsOfWritesAndReads) {
    const QString limit(255, u'x');
    EXPECT_EQ(FileINI::WriteToFile("S", "k", limit), 1);
    EXPECT_EQ(read("S", "k"), limit.left(254));
    EXPECT_TRUE(desktop.boxes.isEmpty());

    const QByteArray before = file();
    EXPECT_EQ(FileINI::WriteToFile("S", "k", limit + u'y'), -1);
    EXPECT_EQ(FileINI::WriteToFile("S", QString(256, u'k'), "v"), -1);
    EXPECT_EQ(file(), before);
    ASSERT_EQ(desktop.boxes.size(), 2);
    EXPECT_EQ(desktop.boxes[0].text, u"Can't write more than 255 characters for key or value.");
    EXPECT_EQ(desktop.boxes[0].title, u"Renditor");
    EXPECT_EQ(desktop.boxes[0].buttons, MessageButtons::Ok);
    EXPECT_EQ(desktop.boxes[0].icon, MessageIcon::None);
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
        ASSERT_EQ(
            FileINI::WriteToFile("COMMISSIONI", u"Scenario%1Descrizione"_qs.arg(i + 1), values[i]),
            1);
    for (int i = 0; i < values.size(); ++i)
        EXPECT_EQ(read("COMMISSIONI", u"Scenario%1Descrizione"_qs.arg(i + 1)), values[i]) << i;
}

TEST_F(FileINITest, LineBreaksAndNulCannotBeHeldAndBecomeBlanks) {
    ASSERT_EQ(FileINI::WriteToFile("S", "k", QStringLiteral("a\nb\rc") + QChar(0) + u'd'), 1);
    EXPECT_EQ(read("S", "k"), u"a b c d");
    EXPECT_EQ(file(), "[S]\nk=a b c d\n");
}

TEST_F(FileINITest, ANulByteInTheFileLosesNothingAfterIt) {
    folder.write("renditor.ini", QByteArray("[A]\nx=1\0zz\n[B]\ny=2\n", 20));
    EXPECT_EQ(read("B", "y"), u"2");
    EXPECT_EQ(FileINI::WriteToFile("C", "k", "v"), 1);
    EXPECT_EQ(file(), "[A]\nx=1 zz\n[B]\ny=2\n[C]\nk=v\n");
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
    EXPECT_EQ(FileINI::WriteToFile("COMMISSIONI", "Scenari", "1"), 1);
    EXPECT_EQ(file(), original + "[COMMISSIONI]\nScenari=1\n");
    EXPECT_EQ(FileINI::WriteToFile("GLOBALI", "AliquotaTassazione", "12,5"), 1);
    EXPECT_EQ(FileINI::DeleteFromFile("COMMISSIONI", "Scenari"), 1);
    QByteArray expected = original;
    expected.replace("=26", "=12,5");
    EXPECT_EQ(file(), expected + "[COMMISSIONI]\n");
}

TEST_F(FileINITest, DeletingRemovesOneKeyAndAMissingKeyChangesNothing) {
    folder.write("renditor.ini", "[S]\na=1\nb=2\n");
    EXPECT_EQ(FileINI::DeleteFromFile("s", "A"), 1);
    EXPECT_EQ(file(), "[S]\nb=2\n");
    const QByteArray before = file();
    EXPECT_NE(FileINI::DeleteFromFile("S", "assente"), 0);
    EXPECT_NE(FileINI::DeleteFromFile("ASSENTE", "b"), 0);
    EXPECT_EQ(file(), before);

    EXPECT_EQ(FileINI::DeleteFromFile("", "b"), -1);
    EXPECT_EQ(FileINI::DeleteFromFile("S", ""), -1);
    EXPECT_EQ(desktop.texts(),
              (QStringList{u"Null string parameter not allowed for DeleteFromFile."_qs,
                           u"Null string parameter not allowed for DeleteFromFile."_qs}));
    EXPECT_EQ(file(), before);
}

TEST_F(FileINITest, OlderPlatformFilesInWindows1252AreRead) {
    folder.write("renditor.ini", "[COMMISSIONI]\nScenario1Descrizione=Societ\xe0 \x80\n");
    EXPECT_EQ(read("COMMISSIONI", "Scenario1Descrizione"), u"Società €");
    EXPECT_EQ(FileINI::WriteToFile("COMMISSIONI", "Scenari", "1"), 1);
    EXPECT_EQ(file(),
              "[COMMISSIONI]\nScenario1Descrizione=Societ\xc3\xa0 \xe2\x82\xac\nScenari=1\n");
}

TEST_F(FileINITest, AFailedWriteLeavesThePreviousFileWhole) {
    const QByteArray original = "[S]\nk=vecchio\n";
    folder.write("renditor.ini", original);
    // A disk that fills up half-way: the file size limit stands in for it,
    // since the tests run as root and permissions would not stop them.
    {
        struct rlimit previous {};
        getrlimit(RLIMIT_FSIZE, &previous);
        const auto handler = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = previous;
        small.rlim_cur = 64;
        setrlimit(RLIMIT_FSIZE, &small);
        const int result = FileINI::WriteToFile("S", "k", QString(200, u'n'));
        setrlimit(RLIMIT_FSIZE, &previous);
        std::signal(SIGXFSZ, handler);
        EXPECT_EQ(result, 0);
        EXPECT_EQ(file(), original);
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{u"renditor.ini"_qs});
    }

    // The settings file's name taken by a folder: nothing can be read or written.
    QFile::remove(folder.path("renditor.ini"));
    QDir().mkpath(folder.path("renditor.ini"));
    EXPECT_EQ(FileINI::WriteToFile("S", "k", "nuovo"), 0);
    EXPECT_EQ(read("S", "k"), u"def");
    EXPECT_EQ(FileINI::DeleteFromFile("S", "k"), 0);
    EXPECT_TRUE(QFileInfo(folder.path("renditor.ini")).isDir());

    // A program folder that does not exist.
    setProgramFolder(folder.path("assente/sotto"));
    EXPECT_EQ(FileINI::WriteToFile("S", "k", "nuovo"), 0);
    EXPECT_FALSE(folder.exists("assente"));
}

TEST_F(FileINITest, InstalledKeepsTheFileInTheUsersConfigurationFolder) {
    TempInstalledTree tree;
    EXPECT_EQ(FileINI::path(), tree.path("home/config/renditor/renditor.ini"));
    EXPECT_NE(FileINI::WriteToFile("COMMISSIONI", "Scenari", "2"), 0);
    EXPECT_EQ(tree.read("home/config/renditor/renditor.ini"), "[COMMISSIONI]\nScenari=2\n");
    EXPECT_EQ(read("COMMISSIONI", "Scenari"), u"2");
    EXPECT_TRUE(QDir(tree.path("usr/bin")).isEmpty());
    EXPECT_FALSE(folder.exists("renditor.ini"));
}

} // namespace
