// Not a test: one of the programs of ScenarioStoreTest that save into one
// settings file at once. Saves COUNT scenarios named PREFIX1, PREFIX2, ...
// into FOLDER/renditor.ini, as the commission window does, once a line has
// come on standard input; says the first failure on standard error.
//   scenario_saver FOLDER PREFIX COUNT
#include "platform/ProgramFolder.h"
#include "settings/ScenarioStore.h"

#include <QString>
#include <cstdio>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    if (argc != 4)
        return 2;
    renditor::setProgramFolder(QString::fromLocal8Bit(argv[1]));
    renditor::setPathMode(renditor::PathMode::Portable);
    const QString prefix = QString::fromLocal8Bit(argv[2]);
    const int count = std::stoi(argv[3]);
    std::string go;
    std::getline(std::cin, go);
    renditor::ScenarioStore store;
    for (int n = 1; n <= count; ++n) {
        store.CaricaScenari();
        if (const auto failure =
                store.AggiungiScenario({prefix + QString::number(n), 0.19, 5, 25})) {
            std::fprintf(stderr, "%s: %s\n", failure->path.toLocal8Bit().constData(),
                         failure->reason.toLocal8Bit().constData());
            return 1;
        }
    }
    return 0;
}
