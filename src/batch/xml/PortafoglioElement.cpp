#include "PortafoglioElement.h"

#include "common/Rounding.h"
#include "engine/Portafoglio.h"
#include "platform/LocaleText.h"

#include <string_view>

namespace renditor {

namespace {

void number(std::string& out, std::string_view tag, double value) {
    out += '<';
    out += tag;
    out += '>';
    appendNumberText(out, value);
    out += "</";
    out += tag;
    out += ">";
}

void line(std::string& out, std::string_view tag, double value) {
    number(out, tag, value);
    out += "\r\n";
}

} // namespace

std::string portafoglioElement(const Portafoglio& p) {
    std::string out = "<portafoglio>\r\n";
    line(out, "Titoli", static_cast<double>(p.Titoli()));
    line(out, "ValoreNominale", RoundHalfEven(p.ValoreNominale(), 3));
    line(out, "ControvaloreAcquisto", RoundHalfEven(p.ControvaloreAcquisto(), 3));
    line(out, "YieldToMaturityLordo", RoundHalfEven(p.YieldToMaturityLordo(), 7));
    line(out, "YieldToMaturityNetto", RoundHalfEven(p.YieldToMaturityNetto(), 7));
    line(out, "Duration", RoundHalfEven(p.Duration(), 7));
    out += "<flussi>\r\n";
    for (const Portafoglio::Anno& anno : p.Flussi()) {
        out += "<anno>";
        number(out, "Anno", anno.Anno);
        number(out, "IncassiLordi", RoundHalfEven(anno.IncassiLordi, 3));
        number(out, "IncassiNetti", RoundHalfEven(anno.IncassiNetti, 3));
        out += "</anno>\r\n";
    }
    out += "</flussi>\r\n</portafoglio>\r\n";
    return out;
}

} // namespace renditor
