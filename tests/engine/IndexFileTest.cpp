#include "engine/IndexFile.h"

#include <clocale>
#include <gtest/gtest.h>
#include <string>

using namespace renditor;

namespace {

TEST(IndexFileTest, ReadsBothSeriesWithEitherDecimalSeparator) {
    const IndexFile file = ParseIndexFile("\xEF\xBB\xBF# indici mensili\r\n"
                                          "HICPxT;2022-02;111.35\r\n"
                                          "\r\n"
                                          "  hicpxt ; 2022-03 ; 114,12   # da Eurostat\r\n"
                                          "FOI;2022-04;109,7\n"
                                          "\t\n"
                                          "FOI;2022-05;110");
    EXPECT_TRUE(file.refusals.empty());
    EXPECT_EQ(file.hicpxt.at({2022, 2}).value(), 111.35);
    EXPECT_EQ(file.hicpxt.at({2022, 3}).value(), 114.12);
    EXPECT_EQ(file.series(IndexName::FOI).at({2022, 4}).value(), 109.7);
    EXPECT_EQ(file.foi.lastKnownMonth(), (Month{2022, 5}));
    EXPECT_EQ(file.foi.at({2022, 5}).value(), 110.0);
}

// Qt hands the environment's locale to the C library, whose number reading
// would then want a comma: the file reads the same under any locale.
TEST(IndexFileTest, ReadsTheSameUnderACommaLocale) {
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    const char* comma = nullptr;
    for (const char* name : {"it_IT.UTF-8", "it_IT.utf8", "de_DE.UTF-8"})
        if (std::setlocale(LC_NUMERIC, name) && *std::localeconv()->decimal_point == ',') {
            comma = name;
            break;
        }
    const IndexFile file = ParseIndexFile("FOI;2022-04;109.7\nFOI;2022-05;110,2\n");
    std::setlocale(LC_NUMERIC, previous.c_str());
    if (!comma)
        GTEST_SKIP() << "nessuna lingua con la virgola decimale installata (pacchetto locales)";
    EXPECT_TRUE(file.refusals.empty()) << comma;
    EXPECT_EQ(file.foi.at({2022, 4}).value(), 109.7) << comma;
    EXPECT_EQ(file.foi.at({2022, 5}).value(), 110.2) << comma;
}

// Each malformed line is refused with its number and why; the good ones around
// them are used.
TEST(IndexFileTest, MalformedLinesAreRefusedAndTheRestUsed) {
    struct Case {
        const char* line;
        const char* reason;
    };
    const Case cases[] = {
        {"FOI;2022-06", "attesi 3 campi SERIE;AAAA-MM;VALORE, trovati 2"},
        {"FOI;2022-06;110;1", "attesi 3 campi SERIE;AAAA-MM;VALORE, trovati 4"},
        {"CPI;2022-06;110", "serie sconosciuta: CPI (attese HICPxT o FOI)"},
        {";2022-06;110", "serie sconosciuta:  (attese HICPxT o FOI)"},
        {"FOI;2022-13;110", "mese 13 inesistente: 2022-13"},
        {"FOI;2022-00;110", "mese 0 inesistente: 2022-00"},
        {"FOI;2022/06;110", "mese non nel formato AAAA-MM: 2022/06"},
        {"FOI;22-06;110", "mese non nel formato AAAA-MM: 22-06"},
        {"FOI;0050-06;110", "anno 0050 fuori dall'intervallo 100-9999"},
        {"FOI;2022-06;-110,5", "valore non positivo: -110,5"},
        {"FOI;2022-06;0", "valore non positivo: 0"},
        {"FOI;2022-06;0,00", "valore non positivo: 0,00"},
        {"FOI;2022-06;1.234,5", "valore non numerico: 1.234,5"},
        {"FOI;2022-06;1e2", "valore non numerico: 1e2"},
        {"FOI;2022-06;110.", "valore non numerico: 110."},
        {"FOI;2022-06;", "valore non numerico: "},
        {"FOI;2022-06;inf", "valore non numerico: inf"},
        {"FOI;2022-06;2000000", "valore fuori scala: 2000000"},
        {"FOI;2022-01;120", "mese 2022-01 della serie FOI già dato alla riga 1"},
    };
    for (const Case& c : cases) {
        const IndexFile file =
            ParseIndexFile(std::string("FOI;2022-01;110\n") + c.line + "\nFOI;2022-02;111\n");
        ASSERT_EQ(file.refusals.size(), 1u) << c.line;
        EXPECT_EQ(refusalText(file.refusals[0]), std::string("riga 2: ") + c.reason);
        EXPECT_EQ(file.foi.at({2022, 1}).value(), 110.0) << c.line;
        EXPECT_EQ(file.foi.at({2022, 2}).value(), 111.0) << c.line;
        EXPECT_EQ(file.foi.lastKnownMonth(), (Month{2022, 2})) << c.line;
    }
}

// The same month in the two series is two values, not a repeat.
TEST(IndexFileTest, TheSeriesAreKeptApart) {
    const IndexFile file = ParseIndexFile("FOI;2022-01;110\nHICPxT;2022-01;108,5\n");
    EXPECT_TRUE(file.refusals.empty());
    EXPECT_EQ(file.foi.at({2022, 1}).value(), 110.0);
    EXPECT_EQ(file.hicpxt.at({2022, 1}).value(), 108.5);
}

} // namespace
