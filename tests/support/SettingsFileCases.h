#pragma once

#include <QByteArray>

// Settings files both modes are tried on, the window (frmMainTest) and the
// batch (BatchRunTest), each with what the typical purchase comes to: issued
// on 1 March 2004 at 97, 4 % twice a year, bought on 24 July 2006 at 98.5 for
// 10,000 nominal, redeemed on 1 March 2009 at 100, with 15 of commissions in
// the window and none on a batch line. The net yields are worked out apart
// from the program, from the dates up, by tools/typical_request.py TAX DUTY
// COMMISSIONS, and written as each mode writes them under an Italian locale.
struct SettingsFileCase {
    enum class Outcome {
        Calculated,  // both modes calculate with what the file gives
        TaxRefused,  // AliquotaTassazione is no percentage: neither mode calculates
        DutyRefused, // ImpostaBollo is no percentage from 0 to 5: neither does
        Unreadable,  // a folder under the name: the window refuses, the batch
                     // takes the defaults and says so
    };

    const char* what;
    QByteArray file; // renditor.ini; empty: none
    Outcome outcome;
    // When calculated: the window's "Yield to maturity(netto)", the batch's
    // <YieldToMaturityNetto>, and the elements of a rate the batch took from
    // the file (null: none).
    const char* windowNet = nullptr;
    const char* batchNet = nullptr;
    const char* aliquotaElement = nullptr;
    const char* bolloElement = nullptr;
};

inline QByteArray longValue(char digit) {
    return QByteArray(5000, '0') + digit;
}

inline const SettingsFileCase SettingsFileCases[] = {
    // tools/typical_request.py 12.5 0 15, and 12.5 0 0
    {"no settings file", {}, SettingsFileCase::Outcome::Calculated, "4,0251", "0,040882"},
    {"an empty rate", "[GLOBALI]\nAliquotaTassazione=\nImpostaBollo=\n",
     SettingsFileCase::Outcome::Calculated, "4,0251", "0,040882"},
    {"the standard rate written out, with a point", "[GLOBALI]\nAliquotaTassazione=12.5\n",
     SettingsFileCase::Outcome::Calculated, "4,0251", "0,040882", "12,5"},
    // 26 0 15, and 26 0 0
    {"26 %", "[GLOBALI]\nAliquotaTassazione=26\n", SettingsFileCase::Outcome::Calculated, "3,3957",
     "0,0345822", "26"},
    {"26 % with a comma, section and key in other letters",
     "[globali]\naliquotatassazione = 26,0\n", SettingsFileCase::Outcome::Calculated, "3,3957",
     "0,0345822", "26"},
    // 0 0 15 and 0 0 0: the gross yield; 100 0 15 and 100 0 0
    {"no tax", "[GLOBALI]\nAliquotaTassazione=0\n", SettingsFileCase::Outcome::Calculated, "4,6064",
     "0,0467004", "0"},
    {"all of it taxed", "[GLOBALI]\nAliquotaTassazione=100\n",
     SettingsFileCase::Outcome::Calculated, "-0,0839", "-0,0002469", "100"},
    {"a rate that is a word", "[GLOBALI]\nAliquotaTassazione=dodici\n",
     SettingsFileCase::Outcome::TaxRefused},
    {"a rate above 100", "[GLOBALI]\nAliquotaTassazione=100,5\n",
     SettingsFileCase::Outcome::TaxRefused},
    {"a negative rate", "[GLOBALI]\nAliquotaTassazione=-5\n",
     SettingsFileCase::Outcome::TaxRefused},
    {"grouped digits", "[GLOBALI]\nAliquotaTassazione=1.000,5\n",
     SettingsFileCase::Outcome::TaxRefused},
    // Cut to the 254 characters read, 5,000 zeros and 26 would be 0 %.
    {"a rate longer than is read", "[GLOBALI]\nAliquotaTassazione=" + longValue('2') + "6\n",
     SettingsFileCase::Outcome::TaxRefused},
    // 12.5 0.2 15, and 12.5 0.2 0
    {"a stamp duty of 0,2 %", "[GLOBALI]\nImpostaBollo=0,2\n",
     SettingsFileCase::Outcome::Calculated, "3,8214", "0,0388434", nullptr, "0,2"},
    // 26 0.2 15, and 26 0.2 0
    {"26 % and a duty of 0.2 %", "[GLOBALI]\nAliquotaTassazione=26\nImpostaBollo=0.2\n",
     SettingsFileCase::Outcome::Calculated, "3,1919", "0,0325418", "26", "0,2"},
    {"a duty of 0 is none", "[GLOBALI]\nImpostaBollo=0\n", SettingsFileCase::Outcome::Calculated,
     "4,0251", "0,040882"},
    // 12.5 5 15, and 12.5 5 0
    {"the highest duty", "[GLOBALI]\nImpostaBollo=5\n", SettingsFileCase::Outcome::Calculated,
     "-1,0485", "-0,0099097", nullptr, "5"},
    {"a duty above 5", "[GLOBALI]\nImpostaBollo=6\n", SettingsFileCase::Outcome::DutyRefused},
    {"a negative duty", "[GLOBALI]\nImpostaBollo=-1\n", SettingsFileCase::Outcome::DutyRefused},
    {"a duty that is a word", "[GLOBALI]\nImpostaBollo=abc\n",
     SettingsFileCase::Outcome::DutyRefused},
    {"a duty longer than is read", "[GLOBALI]\nImpostaBollo=" + longValue('2') + "\n",
     SettingsFileCase::Outcome::DutyRefused},
    // The batch, on its defaults: 12.5 0 0.
    {"a folder under the file's name",
     {},
     SettingsFileCase::Outcome::Unreadable,
     nullptr,
     "0,040882"},
};
