#include "run/run.h"

int main(int argc, char** argv) { return kisscut::Main(argc, argv); }
