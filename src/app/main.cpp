/*
 * Hands the whole program, arguments unchanged, to the application's Run.
 */
#include "Zadevadizi57App.h"

int main(int argc, char** argv) { return CZadevadizi57App::Run(argc, argv); }
