#include "platform/ProgramFolder.h"

#include "QtPrinters.h"
#include "TempInstalledTree.h"
#include "TempProgramFolder.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace renditor;

namespace {

TEST(ProgramFolderTest, PortableKeepsEverythingBesideTheProgram) {
    TempProgramFolder folder;
    EXPECT_TRUE(isPortable());
    EXPECT_EQ(settingsFilePath(), folder.path("renditor.ini"));
    EXPECT_EQ(indexFilePath(), folder.path("indici.txt"));
    EXPECT_EQ(dataFolder(), folder.path("data"));
    EXPECT_EQ(reportFilePath(), folder.path("FlussiDiCassa.html"));
    EXPECT_EQ(stylesheetFolders(), QStringList{folder.path("xslt")});
    // Asking creates nothing.
    EXPECT_TRUE(QDir(folder.path()).isEmpty());
}

TEST(ProgramFolderTest, InstalledUsesTheXdgFoldersAndCreatesThoseItWritesInto) {
    TempInstalledTree tree;
    EXPECT_FALSE(isPortable());
    EXPECT_EQ(settingsFilePath(), tree.path("home/config/renditor/renditor.ini"));
    EXPECT_EQ(indexFilePath(), tree.path("home/config/renditor/indici.txt"));
    EXPECT_EQ(dataFolder(), tree.path("home/data/renditor/data"));
    EXPECT_EQ(reportFilePath(), tree.path("home/cache/renditor/FlussiDiCassa.html"));
    EXPECT_TRUE(QFileInfo(tree.path("home/config/renditor")).isDir());
    EXPECT_TRUE(QFileInfo(tree.path("home/cache/renditor")).isDir());
    // The desktop's order first; the tree beside the program where it names none.
    EXPECT_EQ(
        stylesheetFolders(),
        (QStringList{tree.path("home/data/renditor/xslt"), tree.path("system/one/renditor/xslt"),
                     tree.path("system/two/renditor/xslt"), tree.path("usr/share/renditor/xslt")}));
    EXPECT_EQ(translationFolders(), (QStringList{tree.path("home/data/renditor/translations"),
                                                 tree.path("system/one/renditor/translations"),
                                                 tree.path("system/two/renditor/translations"),
                                                 tree.path("usr/share/renditor/translations")}));
    EXPECT_FALSE(tree.exists("usr/share")); // nothing under the installation tree

    // A shared folder that is also the one beside the program is searched once,
    // where the desktop puts it.
    tree.setVariable("XDG_DATA_DIRS", tree.path("system/one") + u':' + tree.path("usr/share"));
    EXPECT_EQ(stylesheetFolders(), (QStringList{tree.path("home/data/renditor/xslt"),
                                                tree.path("system/one/renditor/xslt"),
                                                tree.path("usr/share/renditor/xslt")}));
}

TEST(ProgramFolderTest, InstalledWithoutXdgVariablesUsesTheHomeDefaults) {
    TempInstalledTree tree;
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_DATA_DIRS"})
        tree.setVariable(name, QString());
    tree.setVariable("HOME", tree.path("home"));
    EXPECT_EQ(settingsFilePath(), tree.path("home/.config/renditor/renditor.ini"));
    EXPECT_EQ(indexFilePath(), tree.path("home/.config/renditor/indici.txt"));
    EXPECT_EQ(dataFolder(), tree.path("home/.local/share/renditor/data"));
    EXPECT_EQ(reportFilePath(), tree.path("home/.cache/renditor/FlussiDiCassa.html"));
    EXPECT_EQ(stylesheetFolders(),
              (QStringList{tree.path("home/.local/share/renditor/xslt"),
                           u"/usr/local/share/renditor/xslt"_qs, u"/usr/share/renditor/xslt"_qs,
                           tree.path("usr/share/renditor/xslt")}));
}

TEST(ProgramFolderTest, StylesheetIsTheFirstFoundInSearchOrder) {
    struct Case {
        QStringList present;
        const char* expected; // empty: none found
    };
    const Case cases[] = {
        {{"home/data/renditor/xslt", "usr/share/renditor/xslt", "system/one/renditor/xslt"},
         "home/data/renditor/xslt"},
        {{"usr/share/renditor/xslt", "system/one/renditor/xslt"}, "system/one/renditor/xslt"},
        {{"usr/share/renditor/xslt"}, "usr/share/renditor/xslt"},
        {{"system/two/renditor/xslt"}, "system/two/renditor/xslt"},
        {{}, ""},
    };
    for (const Case& c : cases) {
        TempInstalledTree tree;
        for (const QString& folder : c.present)
            tree.write(folder + u"/HTML.xslt"_qs, "<x/>");
        // A folder of the stylesheet's name is no stylesheet.
        QDir().mkpath(tree.path("home/data/renditor/xslt/CSV.xslt"));
        const QString expected =
            *c.expected ? tree.path(QString::fromLatin1(c.expected) + u"/HTML.xslt"_qs) : QString();
        EXPECT_EQ(stylesheetPath(u"HTML"_qs), expected) << c.expected;
        EXPECT_EQ(stylesheetPath(u"CSV"_qs), QString());
    }
}

// The formats a usage error lists, in the order a format is looked up: the
// user's folder first, each folder's by name; a name an earlier folder holds
// in any letter case is hidden, as is XML, the batch's own; a folder or a file
// of another kind is no stylesheet.
TEST(ProgramFolderTest, FormatsAreListedInLookupOrder) {
    TempInstalledTree tree;
    for (const char* file :
         {"home/data/renditor/xslt/TXT.xslt", "home/data/renditor/xslt/HTML.xslt",
          "system/one/renditor/xslt/html.xslt", "system/one/renditor/xslt/xml.xslt",
          "system/one/renditor/xslt/leggimi.txt", "system/two/renditor/xslt/CSV.XSLT",
          "usr/share/renditor/xslt/CSV.xslt", "usr/share/renditor/xslt/PDF.xslt"})
        tree.write(QString::fromLatin1(file), "<x/>");
    QDir().mkpath(tree.path("system/two/renditor/xslt/CARTELLA.xslt"));
    EXPECT_EQ(stylesheetFormats(), (QStringList{u"HTML"_qs, u"TXT"_qs, u"CSV"_qs, u"PDF"_qs}));
}

TEST(ProgramFolderTest, BareInputNameIsInTheProgramFolderOnlyWhenPortable) {
    const QString current = QDir::currentPath();
    struct Case {
        PathMode mode;
        const char* argument;
        QString expected; // "@" stands for the program's folder
    };
    const Case cases[] = {
        {PathMode::Portable, "bonds.txt", u"@/bonds.txt"_qs},
        {PathMode::Portable, "sub/bonds.txt", u"sub/bonds.txt"_qs},
        {PathMode::Portable, "/srv/bonds.txt", u"/srv/bonds.txt"_qs},
        {PathMode::Installed, "bonds.txt", current + u"/bonds.txt"_qs},
        {PathMode::Installed, "sub/bonds.txt", current + u"/sub/bonds.txt"_qs},
        {PathMode::Installed, "/srv/bonds.txt", u"/srv/bonds.txt"_qs},
    };
    TempProgramFolder folder;
    for (const Case& c : cases) {
        setPathMode(c.mode);
        QString expected = c.expected;
        expected.replace(u'@', folder.path());
        EXPECT_EQ(inputPath(QString::fromLatin1(c.argument)), expected) << c.argument;
    }
}

TEST(ProgramFolderTest, ModeFollowsAnXsltFolderBesideTheProgram) {
    TempProgramFolder folder;
    setPathMode(std::nullopt);
    EXPECT_EQ(pathMode(), PathMode::Installed);
    folder.write("xslt", "un file, non una cartella");
    EXPECT_EQ(pathMode(), PathMode::Installed);
    QFile::remove(folder.path("xslt"));
    QDir().mkpath(folder.path("xslt"));
    EXPECT_EQ(pathMode(), PathMode::Portable);
}

TEST(ProgramFolderTest, DescriptionNamesTheModeAndEveryFolder) {
    {
        TempProgramFolder folder;
        const QString text = pathsDescription();
        EXPECT_TRUE(text.startsWith(u"Modalità: portatile")) << text.toStdString();
        for (const char* name :
             {"renditor.ini", "indici.txt", "data", "FlussiDiCassa.html", "xslt"})
            EXPECT_TRUE(text.contains(folder.path(QString::fromLatin1(name)) + u'\n')) << name;
    }
    TempInstalledTree tree;
    const QString text = pathsDescription();
    EXPECT_TRUE(text.startsWith(u"Modalità: installata")) << text.toStdString();
    QStringList paths = stylesheetFolders();
    paths << dataFolder() << reportFilePath() << settingsFilePath() << indexFilePath();
    for (const QString& path : paths)
        EXPECT_TRUE(text.contains(path + u'\n')) << path.toStdString();
    EXPECT_TRUE(text.contains(u"cartella corrente"));
    EXPECT_TRUE(text.endsWith(u'\n'));
}

} // namespace
