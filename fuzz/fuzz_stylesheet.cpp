// Any bytes as a stylesheet, with a small local stylesheet and a text file
// beside it: the conversion never crashes or hangs, leaves no file but its
// result, and never shows the text file, which only an entity could read.
#include "FuzzSupport.h"

#include "../tests/batch/TransformFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

void write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static QTemporaryDir folder;
    static const QDir dir(folder.path());
    static const bool ready = [] {
        write(dir.filePath("in.xml"),
              "<?xml version=\"1.0\"?>\n<bonds><bond><DescrizioneTitolo>A &amp; \"B\""
              "</DescrizioneTitolo><YieldToMaturityLordo>0,05</YieldToMaturityLordo>"
              "<TimeToMaturity>2,5</TimeToMaturity></bond></bonds>\n");
        write(dir.filePath("lib.xsl"),
              "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
              "<xsl:template name=\"t\">lib</xsl:template></xsl:stylesheet>");
        write(dir.filePath("secret.txt"), "segreto-9f3c");
        return true;
    }();
    (void)ready;
    write(dir.filePath("style.xslt"),
          QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    const QStringList before = dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

    const auto error =
        transformFiles(dir.filePath("in.xml"), dir.filePath("style.xslt"), dir.filePath("out.txt"),
                       {{QStringLiteral("separatore-decimale"), QStringLiteral(",")}});

    QFile out(dir.filePath("out.txt"));
    const QByteArray result = out.open(QIODevice::ReadOnly) ? out.readAll() : QByteArray();
    out.close();
    if (result.contains("segreto-9f3c") || (error && error->contains(u"segreto-9f3c")))
        fuzz::broken("no entity brings in a local file", QString::fromUtf8(result));
    if (error && QFile::exists(dir.filePath("out.txt")))
        fuzz::broken("a failed conversion writes nothing", *error);
    QFile::remove(dir.filePath("out.txt"));
    const QStringList after = dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    if (after != before)
        fuzz::broken("a stylesheet writes no file", after.join(u' '));
    return 0;
}
