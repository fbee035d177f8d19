#include "CommandLine.h"

#include "common/Version.h"
#include "engine/InputRules.h"
#include "platform/ProgramFolder.h"
#include "settings/StoredNumber.h"

namespace renditor {

namespace {

// One option; a new one is a new row. `apply` returns what is wrong with the
// value, or nothing.
struct Option {
    char16_t shortName; // 0: long name only
    const char16_t* longName;
    const char* valueName; // nullptr: a switch without value
    const char* help;
    QString (*apply)(CommandLine& command, const QString& value);
};

const Option Options[] = {
    {u'o', u"output", "FILE",
     "scrive il risultato in FILE invece che nella cartella dei dati\n"
     "                       (-: sullo standard output; un dispositivo o una FIFO lo\n"
     "                       riceve intero, una volta completo)",
     [](CommandLine& c, const QString& value) {
         c.output = value;
         return value.isEmpty() ? QStringLiteral("il nome del file di --output è vuoto")
                                : QString();
     }},
    {u'q', u"quiet", nullptr, "non mostra l'avanzamento né il riepilogo delle righe scartate",
     [](CommandLine& c, const QString&) {
         c.quiet = true;
         return QString();
     }},
    {0, u"strict", nullptr, "stato di uscita 3 se qualche riga è stata scartata",
     [](CommandLine& c, const QString&) {
         c.strict = true;
         return QString();
     }},
    {u'j', u"jobs", "N", "calcola le righe su N thread (predefinito: tutti i core; 1: uno solo)",
     [](CommandLine& c, const QString& value) {
         bool number = false;
         c.jobs = value.toInt(&number);
         return number && c.jobs >= 1 && c.jobs <= 1024
                    ? QString()
                    : QStringLiteral("numero di thread non valido: %1 (da 1 a 1024)").arg(value);
     }},
    {0, u"aliquota", "N",
     "aliquota fiscale in percento, da 0 a 100, per le righe\n"
     "                       che non ne hanno una (senza l'opzione: AliquotaTassazione\n"
     "                       di renditor.ini, altrimenti 12,5)",
     [](CommandLine& c, const QString& value) {
         // Written by hand, as the settings file's rate.
         c.aliquota = readStoredNumber(value);
         if (c.aliquota && InputRules::taxRateAccepted(*c.aliquota))
             return QString();
         return QStringLiteral("aliquota fiscale non valida: %1 (un numero da 0 a 100)").arg(value);
     }},
    {0, u"bollo", "PERCENTO",
     "imposta di bollo annua in percento, da 0 a 5, nel rendimento\n"
     "                       netto (prevale su ImpostaBollo di renditor.ini)",
     [](CommandLine& c, const QString& value) {
         const auto percent = readStoredNumber(value);
         if (percent && InputRules::stampDutyAccepted(*percent)) {
             c.bollo = percent;
             return QString();
         }
         return QStringLiteral("imposta di bollo non valida: %1 (un numero da 0 a 5)").arg(value);
     }},
    {0, u"inflazione", "PERCENTO",
     "inflazione annua attesa in percento, da -50 a 50, a cui si\n"
     "                       stimano gli indici dei titoli indicizzati oltre l'ultimo mese\n"
     "                       noto (prevale su InflazioneAttesa di renditor.ini; altrimenti 2)",
     [](CommandLine& c, const QString& value) {
         const auto percent = readStoredNumber(value);
         if (percent && InputRules::inflationAccepted(*percent)) {
             c.inflazione = percent;
             return QString();
         }
         return QStringLiteral("inflazione attesa non valida: %1 (un numero da -50 a 50)")
             .arg(value);
     }},
    {0, u"portafoglio", nullptr,
     "aggiunge il portafoglio: totali, rendimento e duration di tutti\n"
     "                       i titoli insieme, incassi per anno",
     [](CommandLine& c, const QString&) {
         c.portafoglio = true;
         return QString();
     }},
    {u'h', u"help", nullptr, "mostra questo aiuto",
     [](CommandLine& c, const QString&) {
         c.action = CommandLine::Action::Help;
         return QString();
     }},
    {0, u"version", nullptr, "mostra la versione",
     [](CommandLine& c, const QString&) {
         if (c.action != CommandLine::Action::Help)
             c.action = CommandLine::Action::Version;
         return QString();
     }},
};

const Option* findOption(const QString& argument, QString& attached, bool& hasAttached) {
    hasAttached = false;
    if (argument.startsWith(u"--")) {
        QString name = argument.mid(2);
        const qsizetype equals = name.indexOf(u'=');
        if (equals >= 0) {
            attached = name.mid(equals + 1);
            hasAttached = true;
            name.truncate(equals);
        }
        for (const Option& option : Options)
            if (name == QStringView(option.longName))
                return &option;
        return nullptr;
    }
    for (const Option& option : Options) {
        if (option.shortName != 0 && argument[1] == QChar(option.shortName)) {
            if (argument.size() > 2) {
                attached = argument.mid(2);
                hasAttached = true;
            }
            return &option;
        }
    }
    return nullptr;
}

CommandLine wrong(const QString& problem) {
    CommandLine command;
    command.action = CommandLine::Action::Usage;
    command.problem = problem;
    return command;
}

} // namespace

CommandLine CommandLine::parse(const QStringList& arguments) {
    CommandLine command;
    QStringList positional;
    bool optionsEnded = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (optionsEnded || !argument.startsWith(u'-') || argument.size() == 1) {
            positional.append(argument);
            continue;
        }
        if (argument == u"--") {
            optionsEnded = true;
            continue;
        }
        QString value;
        bool hasAttached = false;
        const Option* option = findOption(argument, value, hasAttached);
        if (!option)
            return wrong(QStringLiteral("opzione sconosciuta: %1").arg(argument));
        if (option->valueName && !hasAttached) {
            if (++i == arguments.size())
                return wrong(QStringLiteral("manca il valore dell'opzione %1").arg(argument));
            value = arguments[i];
        } else if (!option->valueName && hasAttached) {
            return wrong(QStringLiteral("l'opzione %1 non prende valori").arg(argument));
        }
        if (const QString problem = option->apply(command, value); !problem.isEmpty())
            return wrong(problem);
    }
    if (command.action != Action::Run)
        return command;
    if (positional.size() < 2 || positional.size() > 3)
        return wrong(QStringLiteral("servono FILE_DI_INPUT e FORMATO, e al più UPDATE"));
    command.input = positional[0];
    command.format = positional[1];
    command.update = positional.size() == 3 && positional[2].toUpper().trimmed() == u"UPDATE";
    if (positional.size() == 3 && !command.update)
        command.ignored = positional[2];
    return command;
}

namespace {

// The line of --version that names how the powers of the discount factor are
// worked out, so that a machine on the slower path says so.
const char* powersLine(PowersPath path) {
    switch (path) {
    case PowersPath::FourLanes:
        return "Calcolo delle potenze: quattro alla volta (AVX2 e FMA), verificato sulla libreria "
               "C\n";
    case PowersPath::LibraryAsked:
        return "Calcolo delle potenze: libreria C (richiesta con RENDITOR_POWERS=library)\n";
    case PowersPath::LibraryNoFourLanes:
        return "Calcolo delle potenze: libreria C (processore senza AVX2 e FMA)\n";
    case PowersPath::LibraryDisagrees:
        return "Calcolo delle potenze: libreria C (il calcolo a quattro corsie non concorda con "
               "essa)\n";
    }
    return "";
}

} // namespace

QString CommandLine::version(PowersPath path) {
    return QStringLiteral("renditor %1.%2.%3\n")
               .arg(VersionMajor)
               .arg(VersionMinor)
               .arg(VersionRevision) +
           QLatin1String(powersLine(path)) + pathsDescription();
}

QString CommandLine::usage() {
    QString text = QStringLiteral(
        "Uso: renditor [OPZIONI] FILE_DI_INPUT FORMATO [UPDATE]\n"
        "\n"
        "  FILE_DI_INPUT  file di testo con un titolo per riga, undici campi separati da \";\"\n"
        "                 e, facoltativi, un dodicesimo: l'aliquota fiscale in percento,\n"
        "                 un tredicesimo: la data della prima cedola, un quattordicesimo:\n"
        "                 l'indice di un titolo indicizzato all'inflazione (HICPxT o FOI)\n"
        "                 e un quindicesimo: l'indice base di un titolo HICPxT;\n"
        "                 date come 2006-07-24 o nella forma della lingua; - legge lo\n"
        "                 standard input\n"
        "  FORMATO        XML, oppure il nome di un foglio di stile FORMATO.xslt\n"
        "                 (per esempio HTML o CSV, in maiuscole o minuscole)\n"
        "  UPDATE         aggiorna i prezzi di acquisto dal servizio di quotazioni\n"
        "\n"
        "Opzioni:\n");
    for (const Option& option : Options) {
        QString left = option.shortName ? QStringLiteral("  -%1, ").arg(QChar(option.shortName))
                                        : QStringLiteral("      ");
        left += QStringLiteral("--") + QString::fromUtf16(option.longName);
        if (option.valueName)
            left += u' ' + QString::fromLatin1(option.valueName);
        text += left.leftJustified(22) + u' ' + QString::fromUtf8(option.help) + u'\n';
    }
    text += QStringLiteral(
        "  --                   fine delle opzioni\n"
        "\n"
        "Il risultato va nella cartella dei dati, con il registro\n"
        "FILE_DI_INPUT.formato.log di ogni passo e di ogni riga scartata. Sullo standard\n"
        "output si scrive il percorso del risultato; sullo standard error gli errori,\n"
        "il riepilogo delle righe scartate e, su un terminale, l'avanzamento.\n"
        "Senza argomenti si apre la finestra principale.\n"
        "\n"
        "Stato di uscita:\n"
        "  0    risultato scritto (le righe scartate sono nel registro, non un errore)\n"
        "  1    esecuzione non riuscita, nessun risultato scritto\n"
        "  2    riga di comando non valida, formato senza foglio di stile, o -o su un\n"
        "       file da non sostituire\n"
        "  3    con --strict: risultato scritto, ma qualche riga è stata scartata\n"
        "  4    con --portafoglio: risultato scritto, ma senza il portafoglio\n"
        "  5    risultato scritto, ma non il suo percorso sullo standard output\n"
        "       (di 3, 4 e 5 il più alto che vale)\n"
        "  141  lo standard output è stato chiuso da chi lo leggeva (come per SIGPIPE)\n"
        "Interrotta da SIGINT, SIGTERM o SIGHUP, l'esecuzione termina per quel segnale\n"
        "(130, 143 o 129 per la shell).\n");
    return text;
}

} // namespace renditor
