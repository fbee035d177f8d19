#pragma once

#include <string>

namespace renditor {

class Portafoglio;

// The <portafoglio> element of a calculated Portafoglio, as UTF-8 XML text in
// the form of the <bond> elements: a value a line, each line ending CR LF,
// numbers in the user's locale, amounts to 3 decimals, yields and duration
// to 7, the receipts a year inside <flussi>.
std::string portafoglioElement(const Portafoglio& portafoglio);

} // namespace renditor
