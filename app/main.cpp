#include "app/startup.h"

int main(int argc, char** argv) { return RunPrombin(argc, argv); }
