#include "AddebitiBollo.h"

namespace renditor {

namespace {

constexpr double DaysPerYear = 365.0;

// 31 December of the date's year; December has 31 days, so no clamp moves it.
Date lastOfYear(Date date) {
    const Date december = date.addMonths(12 - date.month());
    return december.addDays(31 - december.day());
}

} // namespace

AddebitiBollo::AddebitiBollo(double aliquota, std::int32_t nominale, Date operazione,
                             double prezzoOperazione, Date rimborso, double prezzoRimborso)
    : m_aliquota(aliquota), m_nominale(static_cast<double>(nominale)), m_operazione(operazione),
      m_prezzoOperazione(prezzoOperazione), m_rimborso(rimborso), m_prezzoRimborso(prezzoRimborso),
      m_giorniPossesso(Date::daysBetween(operazione, rimborso)), m_precedente(operazione),
      m_pending(rimborso > operazione) {
    if (!m_pending)
        return;
    m_data = lastOfYear(operazione);
    if (m_data == operazione)
        m_data = m_data.addYears(1);
    if (m_data >= rimborso)
        m_data = rimborso;
}

int AddebitiBollo::maxCount(Date operazione, Date rimborso) {
    return rimborso > operazione ? Date::yearsBetween(operazione, rimborso) + 1 : 0;
}

double AddebitiBollo::valore() const {
    const double giorni = Date::daysBetween(m_precedente, m_data);
    const double trascorsi = Date::daysBetween(m_operazione, m_data);
    const double prezzo =
        m_prezzoOperazione + (m_prezzoRimborso - m_prezzoOperazione) * trascorsi / m_giorniPossesso;
    return m_aliquota * giorni / DaysPerYear * m_nominale * prezzo / 100;
}

void AddebitiBollo::next() {
    if (m_data == m_rimborso) {
        m_pending = false;
        return;
    }
    m_precedente = m_data;
    m_data = m_data.addYears(1);
    if (m_data >= m_rimborso)
        m_data = m_rimborso;
}

} // namespace renditor
