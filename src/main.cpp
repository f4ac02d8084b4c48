/*
 * Hands the arguments to run; if that returns, the exit status is 0.
 */
#include "startup/run.hpp"

int main(int argc, char** argv) { tv::run(argc, argv); }
