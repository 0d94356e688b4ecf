#pragma once

// Starts the desktop program; returns the process exit code.
int runGui(int argc, char* argv[]);
