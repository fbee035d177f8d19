#pragma once

#include "batch/stylesheet/XSTLTrasform.h"
#include "platform/PendingFile.h"

#include <QFile>
#include <QList>
#include <QString>
#include <libxml/parser.h>
#include <optional>

// A stylesheet applied as the batch applies it, to a document read from an XML
// file rather than kept in memory, and its result committed to `outputPath`:
// for trying the stylesheet step on any document. The file is read without
// the network, DTDs or entities, as the step reads every document it loads.
inline std::optional<QString>
transformFiles(const QString& xmlPath, const QString& xslPath, const QString& outputPath,
               const QList<renditor::StylesheetParameter>& parameters = {}) {
    const QByteArray name = QFile::encodeName(xmlPath);
    xmlDoc* input =
        xmlReadFile(name.constData(), nullptr,
                    XML_PARSE_NONET | XML_PARSE_NOCDATA | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (!input)
        return QStringLiteral("file XML non leggibile");
    renditor::PendingFile output(outputPath);
    std::optional<QString> error;
    if (!output.open())
        error = output.errorString();
    else
        error = renditor::transformDocument(input, xslPath, output, parameters);
    xmlFreeDoc(input);
    if (!error && !output.commit())
        error = output.errorString();
    return error;
}
