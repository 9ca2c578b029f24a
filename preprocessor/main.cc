// sorn: the entry.
#include "sorn.h"

int main(int argc, char* argv[]) { return finish_sorn(run_sorn(argc, argv)); }
