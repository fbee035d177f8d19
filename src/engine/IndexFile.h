#pragma once

#include "engine/IndexSeries.h"

#include <string>
#include <string_view>
#include <vector>

namespace renditor {

// A line of the index file that was not used, and why, in Italian.
struct IndexFileRefusal {
    int line; // from 1
    std::string reason;
};

// "riga 12: <reason>", as a message or a log names a refused line.
std::string refusalText(const IndexFileRefusal& refusal);

// The monthly index values the user keeps in a text file, one a line:
//
//     SERIE;AAAA-MM;VALORE
//
// SERIE HICPxT or FOI (in any case), VALORE with "." or "," before the
// decimals whatever the locale, spaces around the fields allowed; "#" starts a
// comment, and blank lines are skipped. A malformed line (wrong fields, an
// unknown series, a month that does not exist, a value that is not a positive
// number, a month already given) is refused with its number and a reason; the
// others are used. The text is the file's whole content, read by the caller:
// nothing here touches a file.
struct IndexFile {
    IndexSeries hicpxt{IndexName::HICPxT};
    IndexSeries foi{IndexName::FOI};
    std::vector<IndexFileRefusal> refusals;

    IndexSeries& series(IndexName name) { return name == IndexName::HICPxT ? hicpxt : foi; }
    const IndexSeries& series(IndexName name) const {
        return name == IndexName::HICPxT ? hicpxt : foi;
    }
};

IndexFile ParseIndexFile(std::string_view text);

} // namespace renditor
