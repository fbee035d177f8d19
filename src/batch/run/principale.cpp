#include "principale.h"

#include "batch/run/BatchRun.h"
#include "batch/run/CommandLine.h"
#include "batch/run/RunInterruption.h"
#include "batch/run/TerminalProgress.h"
#include "common/Version.h"
#include "engine/numerics/DiscountPowers.h"
#include "platform/ProgramFolder.h"
#include "platform/TerminationSignals.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace renditor::principale {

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

void printUsage(std::FILE* stream) {
    std::fputs(CommandLine::usage().toLocal8Bit().constData(), stream);
    std::fputs("\n", stream);
    std::fputs(pathsDescription().toLocal8Bit().constData(), stream);
}

// 0 when what was printed on standard output reached it; quietly
// ReaderGoneStatus when its reader went away; else 1 with the reason.
int outputWritten() {
    if (std::fflush(stdout) == 0 && !std::ferror(stdout))
        return 0;
    if (errno == EPIPE)
        return ReaderGoneStatus;
    complain(QStringLiteral("scrittura sullo standard output non riuscita: ") +
             QString::fromLocal8Bit(std::strerror(errno)));
    return 1;
}

} // namespace

QString versionText(PowersPath path) {
    return QStringLiteral("renditor %1.%2.%3\n")
               .arg(VersionMajor)
               .arg(VersionMinor)
               .arg(VersionRevision) +
           QLatin1String(powersLine(path)) + pathsDescription();
}

void pointToHelp() {
    std::fputs("Per l'aiuto completo: renditor --help\n", stderr);
}

int runBatch(const QStringList& arguments, bool processEnds) {
    const CommandLine command = CommandLine::parse(arguments);
    switch (command.action) {
    case CommandLine::Action::Help:
        printUsage(stdout);
        return outputWritten();
    case CommandLine::Action::Version:
        std::fputs(versionText(powersPath()).toLocal8Bit().constData(), stdout);
        return outputWritten();
    case CommandLine::Action::Usage:
        complain(command.problem);
        pointToHelp();
        return UsageStatus;
    case CommandLine::Action::Run:
        break;
    }
    RunInterruption::begin();
    TerminationSignals termination(RunInterruption::onTermination);
    // Once the run is over a signal changes nothing, up to the process's end.
    if (processEnds)
        termination.keepToTheEnd();
    return BatchRun(command, processEnds).run();
}

} // namespace renditor::principale
