#include "batch/XSTLTrasform.h"

#include "QtPrinters.h"
#include "TempProgramFolder.h"

#include <QTcpServer>
#include <gtest/gtest.h>

using namespace renditor;

namespace {

const QByteArray Input =
    "<?xml "
    "version=\"1.0\"?>\n<bonds><bond><DescrizioneTitolo>A</DescrizioneTitolo></bond></bonds>\n";

QByteArray stylesheet(const QByteArray& body, const QByteArray& extraNamespaces = {}) {
    return "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\" " +
           extraNamespaces + ">\n<xsl:output method=\"text\"/>\n<xsl:template match=\"/\">" + body +
           "</xsl:template>\n</xsl:stylesheet>\n";
}

class XSTLTrasformTest : public ::testing::Test {
protected:
    std::optional<QString> transform(const QByteArray& xsl, const QByteArray& xml = Input) {
        folder.write("in.xml", xml);
        folder.write("style.xslt", xsl);
        return transformXML(folder.path("in.xml"), folder.path("style.xslt"),
                            folder.path("out.txt"));
    }
    TempProgramFolder folder;
};

TEST_F(XSTLTrasformTest, WritesTheResultAndCrLf) {
    EXPECT_EQ(transform(stylesheet("<xsl:value-of select=\"//DescrizioneTitolo\"/>")),
              std::nullopt);
    EXPECT_EQ(folder.read("out.txt"), "A\r\n");
}

TEST_F(XSTLTrasformTest, OutputMayReplaceItsOwnInput) {
    folder.write("in.xml", Input);
    folder.write("style.xslt", stylesheet("<xsl:value-of select=\"count(//bond)\"/>"));
    EXPECT_EQ(transformXML(folder.path("in.xml"), folder.path("style.xslt"), folder.path("in.xml")),
              std::nullopt);
    EXPECT_EQ(folder.read("in.xml"), "1\r\n");
}

TEST_F(XSTLTrasformTest, ResultIsEncodedAsTheStylesheetDeclares) {
    const QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><t>\xc3\xa8</t>";
    EXPECT_EQ(
        transform(
            "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
            "<xsl:output method=\"text\" encoding=\"ISO-8859-1\"/>"
            "<xsl:template match=\"/\"><xsl:value-of "
            "select=\"t\"/></xsl:template></xsl:stylesheet>",
            xml),
        std::nullopt);
    EXPECT_EQ(folder.read("out.txt"), "\xe8\r\n");
}

TEST_F(XSTLTrasformTest, StylesheetsCannotWriteFiles) {
    const auto error = transform(
        stylesheet("<exsl:document href=\"" + folder.path("escaped.txt").toUtf8() +
                       "\" method=\"text\">x</exsl:document>",
                   "xmlns:exsl=\"http://exslt.org/common\" extension-element-prefixes=\"exsl\""));
    EXPECT_NE(error, std::nullopt);
    EXPECT_FALSE(folder.exists("escaped.txt"));
    EXPECT_FALSE(folder.exists("out.txt"));
}

TEST_F(XSTLTrasformTest, EntitiesAreNotExpandedFromFiles) {
    folder.write("secret.txt", "segreto");
    const QByteArray xml = "<?xml version=\"1.0\"?>\n<!DOCTYPE t [<!ENTITY s SYSTEM \"" +
                           folder.path("secret.txt").toUtf8() + "\">]>\n<t>&s;</t>\n";
    transform(stylesheet("[<xsl:value-of select=\"t\"/>]"), xml);
    EXPECT_FALSE(folder.read("out.txt").contains("segreto"));
}

TEST_F(XSTLTrasformTest, DocumentFunctionCannotReachTheNetwork) {
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    const QByteArray url = "http://127.0.0.1:" + QByteArray::number(server.serverPort()) + "/x.xml";
    transform(stylesheet("[<xsl:value-of select=\"document('" + url + "')\"/>]"));
    EXPECT_FALSE(server.hasPendingConnections());
    EXPECT_FALSE(server.waitForNewConnection(50));
}

TEST_F(XSTLTrasformTest, BrokenDocumentsGiveAReasonAndNoFile) {
    EXPECT_NE(transform("<xsl:stylesheet"), std::nullopt);
    EXPECT_NE(transform(stylesheet("x"), "<bonds>"), std::nullopt);
    EXPECT_NE(transform(stylesheet("<xsl:value-of select=\"1 +\"/>")), std::nullopt);
    EXPECT_FALSE(folder.exists("out.txt"));
    folder.write("in.xml", Input);
    EXPECT_NE(
        transformXML(folder.path("in.xml"), folder.path("assente.xslt"), folder.path("out.txt")),
        std::nullopt);
}

} // namespace
