#pragma once

#include "common/Date.h"

#include <cstdint>
#include <string>

namespace renditor {

// One movement of cash ("C") or of withholding tax ("T") caused by a purchase.
// SegnoEvento is -1 for money paid by the buyer and +1 for money received or
// tax credited; the signed amount is SegnoEvento() * ValoreEvento().
class Evento {
public:
    Date DataEvento() const { return m_data; }
    void setDataEvento(Date value) { m_data = value; }

    const std::string& DescrizioneEvento() const { return *m_descrizione; }
    // For a text that lives as long as the program, such as the engine's own
    // descriptions: referred to, not copied, since a long bond lists hundreds
    // of events and copying each text would dominate the calculation.
    void shareDescrizioneEvento(const std::string& permanent) { m_descrizione = &permanent; }

    std::int16_t SegnoEvento() const { return m_segno; }
    void setSegnoEvento(std::int16_t value) { m_segno = value; }

    double ValoreEvento() const { return m_valore; }
    void setValoreEvento(double value) { m_valore = value; }

    const std::string& TipoEvento() const { return m_tipo; }
    void setTipoEvento(std::string value) { m_tipo = std::move(value); }

    double importoConSegno() const { return m_segno * m_valore; }

private:
    Date m_data;
    static inline const std::string NoDescription;
    const std::string* m_descrizione = &NoDescription;
    std::int16_t m_segno = 0;
    double m_valore = 0.0;
    std::string m_tipo;
};

} // namespace renditor
