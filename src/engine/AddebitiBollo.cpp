#include "AddebitiBollo.h"

#include "engine/DaysPerYear.h"

namespace renditor {

namespace {

// 31 December of the date's year; December has 31 days, so no clamp moves it.
Date lastOfYear(Date date) {
    const Date december = date.addMonths(12 - date.month());
    return december.addDays(31 - december.day());
}

} // namespace

AddebitiBollo::AddebitiBollo(double aliquota, std::int32_t nominale, Date operazione,
                             double prezzoOperazione, Date rimborso, double prezzoRimborso)
    : m_perGiorno(aliquota / DaysPerYear * static_cast<double>(nominale) / 100),
      m_prezzoOperazione(prezzoOperazione),
      m_variazioneGiornaliera((prezzoRimborso - prezzoOperazione) /
                              Date::daysBetween(operazione, rimborso)),
      m_operazione(operazione), m_rimborso(rimborso), m_precedente(operazione),
      m_pending(rimborso > operazione) {
    if (!m_pending)
        return;
    m_data = lastOfYear(operazione);
    m_anno = operazione.year();
    if (m_data == operazione) {
        m_data = m_data.addYears(1);
        ++m_anno;
    }
    if (m_data >= rimborso)
        m_data = rimborso;
}

int AddebitiBollo::maxCount(Date operazione, Date rimborso) {
    return rimborso > operazione ? Date::yearsBetween(operazione, rimborso) + 1 : 0;
}

double AddebitiBollo::valore() const {
    const double giorni = Date::daysBetween(m_precedente, m_data);
    const double trascorsi = Date::daysBetween(m_operazione, m_data);
    return m_perGiorno * giorni * (m_prezzoOperazione + m_variazioneGiornaliera * trascorsi);
}

// From one 31 December to the next, the days of the coming year.
void AddebitiBollo::next() {
    if (m_data == m_rimborso) {
        m_pending = false;
        return;
    }
    m_precedente = m_data;
    ++m_anno;
    m_data = m_data.addDays(Date::isLeap(m_anno) ? 366 : 365);
    if (m_data >= m_rimborso)
        m_data = m_rimborso;
}

} // namespace renditor
