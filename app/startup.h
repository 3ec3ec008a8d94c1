#pragma once

// The program's start-up, event loop and end; returns the exit code.
int RunPrombin(int& argc, char** argv);
