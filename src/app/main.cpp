#include "app/Main.h"
#include "windows/WindowMode.h"

int main(int argc, char** argv) {
    return renditor::principale::Main(argc, argv, renditor::openMainWindow);
}
