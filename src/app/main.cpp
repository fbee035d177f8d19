#include "app/Main.h"
#include "app/WindowsOnDemand.h"

int main(int argc, char** argv) {
    return renditor::principale::Main(argc, argv, renditor::openWindowsOnDemand);
}
