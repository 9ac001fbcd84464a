/*
 * Hands the command line to RunMorvane and returns its exit code.
 */
#include "Application.h"

int main(int argc, char** argv) {
    return morvane::RunMorvane(argc, argv);
}
