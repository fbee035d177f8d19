#include "IndexData.h"

#include "platform/ProgramFolder.h"
#include "platform/RegularFile.h"

namespace renditor {

namespace {

QString seriesSummary(const IndexSeries& series) {
    const QString name = QString::fromUtf8(indexNameText(series.name()));
    if (series.empty())
        return name + QStringLiteral(" nessun valore");
    return name + QStringLiteral(" dal ") +
           QString::fromStdString(monthText(*series.firstMonth())) + QStringLiteral(" al ") +
           QString::fromStdString(monthText(*series.lastKnownMonth()));
}

} // namespace

IndexData::IndexData() : m_path(indexFilePath()) {
    const RegularFileReading reading = readRegularFile(m_path, MaxFileSize);
    switch (reading.outcome) {
    case RegularFileReading::Outcome::Missing:
        m_state = State::Missing;
        break;
    case RegularFileReading::Outcome::Refused:
        m_state = State::Unreadable;
        m_reason = reading.reason;
        break;
    case RegularFileReading::Outcome::Read:
        m_state = State::Read;
        m_file = ParseIndexFile(
            std::string_view(reading.bytes.constData(), std::size_t(reading.bytes.size())));
        break;
    }
}

IndexData::IndexData(const QString& path, std::string_view text)
    : m_path(path), m_state(State::Read), m_file(ParseIndexFile(text)) {}

QStringList IndexData::problems() const {
    if (m_state == State::Unreadable)
        return {QStringLiteral("impossibile leggere il file degli indici %1 (%2): nessun indice "
                               "disponibile")
                    .arg(m_path, m_reason)};
    QStringList list;
    list.reserve(qsizetype(m_file.refusals.size()));
    for (const IndexFileRefusal& refusal : m_file.refusals)
        list.append(QStringLiteral("file degli indici %1, %2")
                        .arg(m_path, QString::fromStdString(refusalText(refusal))));
    return list;
}

QString IndexData::summary() const {
    return seriesSummary(m_file.hicpxt) + QStringLiteral(", ") + seriesSummary(m_file.foi);
}

QString IndexData::missingText(const MissingIndex& missing) const {
    const QString text = QString::fromStdString(missingIndexText(missing));
    if (missing.reason == MissingReason::ProjectionOutOfRange)
        return text;
    switch (m_state) {
    case State::Missing:
        return text + QStringLiteral(" (il file degli indici %1 non c'è)").arg(m_path);
    case State::Unreadable:
        return text +
               QStringLiteral(" (il file degli indici %1 non si è potuto leggere)").arg(m_path);
    case State::Read:
        break;
    }
    return text + QStringLiteral(" (file degli indici %1)").arg(m_path);
}

QString IndexData::failureText(const CalculationError& error, const IndexData* indici) {
    const auto& missing = error.missingIndex();
    return missing && indici ? indici->missingText(*missing) : QString::fromUtf8(error.reason());
}

} // namespace renditor
