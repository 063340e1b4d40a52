// The page's entry point. A main that waits through ASYNCIFY returns to the browser at its
// first wait, and the status it returns later would be lost, so it is handed to exit(). The
// program's own main is compiled as GrProgramMain (giftrelay_add_web_page renames it).
#include <cstdio>
#include <cstdlib>

#undef main

int GrProgramMain(int argc, char** argv);

int main(int argc, char** argv) {
  int status = GrProgramMain(argc, argv);
  std::fflush(stdout);
  std::fflush(stderr);
  std::exit(status);
}
