// The program's own start-up, for the start-up benchmark (with shown_probe.cpp).

#include "app/startup.h"

int main(int argc, char** argv) { return RunPrombin(argc, argv); }
