/*
 * Checks whole batch runs inside a temporary folder tree laid out like an installation. The
 * fixture puts one bond line and a shipped stylesheet into the tree and makes its work folder
 * current; the tests then call runBatch and compare its return code, the output and the folders it
 * must leave alone. The current folder belongs to the whole process, so the fixture restores the
 * earlier one.
 */
#include "batch/run/principale.h"

#include "LocaleScope.h"
#include "TempInstalledTree.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace renditor;

namespace {

// The label tells which stylesheet a run took: the fixture's single bond through the shipped one
// gives "forniti 1".
QByteArray countingStylesheet(const char* label) {
    return QByteArray("<xsl:stylesheet version=\"1.0\" "
                      "xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
                      "<xsl:output method=\"text\"/><xsl:template match=\"/bonds\">") +
           label + " <xsl:value-of select=\"count(bond)\"/></xsl:template></xsl:stylesheet>";
}

// Installed, a run reads a bare input name from the current folder, takes the
// user's stylesheet before the shipped one and writes only into the user's
// data folder.
class InstalledRunTest : public ::testing::Test {
protected:
    InstalledRunTest() : m_locale("it_IT"), m_previous(QDir::currentPath()) {
        tree.write("work/bonds.txt",
                   "BTP;IT0000000001;01/03/2004;97;4;2;24/07/2006;98.5;10000;01/03/2009;100\n");
        tree.write("usr/share/renditor/xslt/HTML.xslt", countingStylesheet("forniti"));
        QDir::setCurrent(tree.path("work"));
    }
    // This body runs before the members are destroyed, so the process has left the work folder by
    // the time tree goes.
    ~InstalledRunTest() override { QDir::setCurrent(m_previous); }

    // Folders are listed too, so a stray output folder also fails a comparison.
    QStringList filesUnder(const QString& relative) const {
        QStringList files;
        QDir folder(tree.path(relative));
        for (const QFileInfo& entry :
             folder.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot))
            files << entry.fileName();
        return files;
    }

    TempInstalledTree tree;

private:
    LocaleScope m_locale;
    QString m_previous;
};

TEST_F(InstalledRunTest, WritesIntoTheUsersDataFolderOnly) {
    EXPECT_EQ(principale::runBatch({u"bonds.txt"_qs, u"HTML"_qs}), 0);
    EXPECT_EQ(tree.read("home/data/renditor/data/bonds.txt.html"), "forniti 1\r\n");
    EXPECT_TRUE(tree.read("home/data/renditor/data/bonds.txt.html.log")
                    .contains("File di input -> " + tree.path("work/bonds.txt").toUtf8()));
    EXPECT_EQ(filesUnder("work"), QStringList{u"bonds.txt"_qs});
    EXPECT_EQ(filesUnder("usr/share/renditor"), QStringList{u"xslt"_qs});
    EXPECT_EQ(filesUnder("usr/bin"), QStringList());

    tree.write("home/data/renditor/xslt/HTML.xslt", countingStylesheet("dell'utente"));
    // TXT has no shipped stylesheet in this tree, so the user's folder can add a format as well as
    // replace one.
    tree.write("home/data/renditor/xslt/TXT.xslt", countingStylesheet("nuovo"));
    EXPECT_EQ(principale::runBatch({u"bonds.txt"_qs, u"HTML"_qs}), 0);
    EXPECT_EQ(tree.read("home/data/renditor/data/bonds.txt.html"), "dell'utente 1\r\n");
    EXPECT_EQ(principale::runBatch({u"bonds.txt"_qs, u"TXT"_qs}), 0);
    EXPECT_EQ(tree.read("home/data/renditor/data/bonds.txt.txt"), "nuovo 1\r\n");
}

TEST_F(InstalledRunTest, DataFolderThatCannotBeMadeEndsTheRun) {
    // A plain file holds the name the data folder needs, so creating the folder must fail.
    tree.write("home/data/renditor", "un file dove andrebbe la cartella");
    EXPECT_EQ(principale::runBatch({u"bonds.txt"_qs, u"HTML"_qs}), 1);
    EXPECT_EQ(filesUnder("work"), QStringList{u"bonds.txt"_qs});
}

} // namespace
