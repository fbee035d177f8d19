// What README and the manual page show of a run is a real run's: every block
// of theirs that reads as a terminal's, a "$ renditor ..." line and the lines
// it prints, is run again on the shipped examples and its lines compared. The
// documents are read afresh at every run of the suite, so that a figure that
// changes needs its document brought up to date, and nothing here.
#include "BuildLibraries.h"
#include "TempFolder.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// The user of the documents' transcripts, whose home is shown as this.
const QString ShownHome = QStringLiteral("/home/anna");
// A line of a transcript that stands for any lines, none included.
const QString LeftOut = QStringLiteral("…");

struct Transcript {
    QString where; // the document and the line of the command
    QString command;
    QStringList shown; // the lines printed, as the document shows them
};

QString readText(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return QString::fromUtf8(file.readAll());
}

// The transcripts of the blocks of `lines` that [start, stop) delimit: in a
// block, each line from "$ " on is a command, and the lines up to the next
// command are what it printed. Only the program's own commands are kept.
QList<Transcript> transcripts(const QString& document, const QStringList& lines,
                              const QRegularExpression& start, const QRegularExpression& stop,
                              QString (*plain)(const QString&)) {
    QList<Transcript> found;
    bool inBlock = false;
    bool kept = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString line = plain(lines[i]);
        if (!inBlock) {
            inBlock = start.match(lines[i]).hasMatch();
            kept = false;
            continue;
        }
        if (stop.match(lines[i]).hasMatch()) {
            inBlock = false;
            continue;
        }
        if (line.startsWith(u"$ ")) {
            kept = line.startsWith(u"$ renditor ");
            if (kept)
                found.append({QStringLiteral("%1:%2").arg(document).arg(i + 1), line.mid(2), {}});
        } else if (kept) {
            found.last().shown.append(line);
        }
    }
    return found;
}

QString asIs(const QString& line) {
    return line;
}

// The manual page's escapes that its examples use.
QString unescaped(const QString& line) {
    QString text = line;
    return text.replace(QStringLiteral("\\-"), QStringLiteral("-"))
        .replace(QStringLiteral("\\&"), QString());
}

// Whether `actual` is `shown`, line for line, each LeftOut line of `shown`
// standing for any run of lines.
bool sameLines(const QStringList& shown, const QStringList& actual) {
    // reach[j]: the first i lines of `shown` can give the first j of `actual`.
    std::vector<bool> reach(std::size_t(actual.size()) + 1, false);
    reach[0] = true;
    for (const QString& line : shown) {
        std::vector<bool> next(reach.size(), false);
        for (std::size_t j = 0; j < reach.size(); ++j) {
            if (line == LeftOut)
                next[j] = reach[j] || (j > 0 && next[j - 1]);
            else
                next[j] = j > 0 && reach[j - 1] && actual[qsizetype(j) - 1] == line;
        }
        reach = std::move(next);
    }
    return reach.back();
}

// An installed program in a temporary tree, with its own libraries and the
// shipped stylesheets and nothing of the machine's: the user's home in the
// tree, the example file in the current folder, Italian as the documents show
// it.
class DocumentedRunsTest : public ::testing::Test {
protected:
    DocumentedRunsTest() {
        QDir().mkpath(tree.path("usr/bin"));
        QDir().mkpath(tree.path("usr/share/renditor/xslt"));
        QDir().mkpath(tree.path("home"));
        QDir().mkpath(tree.path("work"));
        QFile::copy(QStringLiteral(RENDITOR_EXECUTABLE), tree.path("usr/bin/renditor"));
        EXPECT_TRUE(copyBuildLibraries(tree.path("usr/" RENDITOR_INSTALLED_LIBRARIES)));
        for (const char* name : {"HTML.xslt", "CSV.xslt"})
            QFile::copy(QStringLiteral(RENDITOR_XSLT_DIR "/") + QLatin1String(name),
                        tree.path(u"usr/share/renditor/xslt/"_qs + QLatin1String(name)));
        // The examples, and the example index file among the user's settings,
        // as the documents copy them.
        for (const char* name : {"bonds.txt", "indicizzati.txt"})
            QFile::copy(QStringLiteral(RENDITOR_SOURCE_DIR "/examples/") + QLatin1String(name),
                        tree.path(u"work/"_qs + QLatin1String(name)));
        QDir().mkpath(tree.path("home/.config/renditor"));
        QFile::copy(QStringLiteral(RENDITOR_SOURCE_DIR "/examples/indici.txt"),
                    tree.path("home/.config/renditor/indici.txt"));
    }

    // The lines the command prints on both of its streams, in their order,
    // with the tree's home shown as the documents show it.
    QStringList run(const QString& command) const {
        QStringList arguments = QProcess::splitCommand(command);
        arguments.removeFirst();
        QProcess process;
        QProcessEnvironment environment;
        environment.insert(u"PATH"_qs, qEnvironmentVariable("PATH"));
        environment.insert(u"HOME"_qs, tree.path("home"));
        environment.insert(u"XDG_DATA_DIRS"_qs, tree.path("nessuna"));
        environment.insert(u"LANG"_qs, u"it_IT.UTF-8"_qs);
        environment.insert(u"TZ"_qs, u"Europe/Rome"_qs);
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(tree.path("work"));
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(tree.path("usr/bin/renditor"), arguments);
        EXPECT_TRUE(process.waitForFinished(60'000)) << command.toStdString();
        QString printed = QString::fromUtf8(process.readAll());
        printed.replace(tree.path("home"), ShownHome).remove(u'\r');
        QStringList lines = printed.split(u'\n');
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        return lines;
    }

    TempFolder tree;
};

TEST_F(DocumentedRunsTest, EveryRunShownIsTheRunOfTheExample) {
    const QList<Transcript> readme = transcripts(
        u"README.md"_qs, readText(QStringLiteral(RENDITOR_SOURCE_DIR "/README.md")).split(u'\n'),
        QRegularExpression(u"^```"_qs), QRegularExpression(u"^```\\s*$"_qs), asIs);
    const QList<Transcript> manual = transcripts(
        u"renditor.1"_qs,
        readText(QStringLiteral(RENDITOR_SOURCE_DIR "/packaging/renditor.1.in")).split(u'\n'),
        QRegularExpression(u"^\\.nf\\b"_qs), QRegularExpression(u"^\\.fi\\b"_qs), unescaped);
    // A reading that found none would check nothing.
    ASSERT_FALSE(readme.isEmpty());
    ASSERT_FALSE(manual.isEmpty());
    for (const Transcript& t : readme + manual) {
        const QStringList actual = run(t.command);
        EXPECT_TRUE(sameLines(t.shown, actual))
            << t.where.toStdString() << ": $ " << t.command.toStdString() << "\nshown:\n"
            << t.shown.join(u'\n').toStdString() << "\nprinted:\n"
            << actual.join(u'\n').toStdString();
    }
}

// The comparison itself: a figure that differs, a line missing or one too
// many fail; lines left out are only where the transcript says so.
TEST(DocumentedRunsMatch, LinesLeftOutOnlyWhereShown) {
    const QStringList printed = {u"a"_qs, u"b"_qs, u"c"_qs, u"d"_qs};
    struct Case {
        QStringList shown;
        bool same;
    };
    const Case cases[] = {
        {{u"a"_qs, u"b"_qs, u"c"_qs, u"d"_qs}, true},
        {{u"a"_qs, LeftOut, u"d"_qs}, true},
        {{LeftOut, u"c"_qs, u"d"_qs}, true},
        {{u"a"_qs, u"b"_qs, u"c"_qs, u"d"_qs, LeftOut}, true},
        {{u"a"_qs, LeftOut, u"b"_qs, u"c"_qs, u"d"_qs}, true},
        {{u"a"_qs, u"b"_qs, u"x"_qs, u"d"_qs}, false},
        {{u"a"_qs, u"b"_qs, u"d"_qs}, false},
        {{u"a"_qs, u"b"_qs, u"c"_qs}, false},
        {{u"b"_qs, u"c"_qs, u"d"_qs}, false},
        {{u"a"_qs, LeftOut, u"c"_qs}, false},
        {{}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sameLines(c.shown, printed), c.same) << c.shown.join(u' ').toStdString();
}

} // namespace
