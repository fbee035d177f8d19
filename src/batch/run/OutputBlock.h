#pragma once

#include <QString>
#include <QtGlobal>
#include <cstddef>
#include <string>
#include <vector>

namespace renditor::principale {

// What one run of input lines gives the batch's files, put together on the
// worker that took the run: the good lines' elements as the XML file holds
// them, the log's lines, and what the run's own thread then tells.
struct OutputBlock {
    // A good line's element, its end in `xml` and its line's number.
    struct Element {
        std::size_t end;
        qint64 number;
        // Where its line's log lines stop before "Riga -> N elaborata
        // correttamente": what the log holds when the element is refused.
        std::size_t logBefore;
    };

    std::string xml; // each element followed by CR LF
    std::vector<Element> elements;
    std::string log; // whole lines, stamped
    qint64 lastNumber = 0;
    qint64 rejected = 0;
    std::vector<QString> notices; // for the terminal; the log has them already
    bool stored = true;           // `xml` written, where a worker writes it

    void clear() {
        xml.resize(0);
        elements.resize(0);
        log.resize(0);
        rejected = 0;
        notices.clear();
        stored = true;
    }
    std::size_t elementStart(std::size_t i) const { return i == 0 ? 0 : elements[i - 1].end + 2; }
};

} // namespace renditor::principale
