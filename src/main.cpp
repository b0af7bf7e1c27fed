#include "app/run.h"

int main(int argc, char** argv) { return chronodeck::run(argc, argv); }
