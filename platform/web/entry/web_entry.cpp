// The page's entry point. A page cannot be left by the program it holds: a program that ends
// well starts again at its title, as a console game returns to its title, unless the page says
// otherwise (its test mode ends with the run). A main that waits through ASYNCIFY returns to
// the browser at its first wait, and the status it returns later would be lost, so the last
// status is handed to exit(). The program's own main is compiled as GrProgramMain
// (giftrelay_add_web_page renames it).
#include <cstdio>
#include <cstdlib>

#undef main

int GrProgramMain(int argc, char** argv);

extern "C" int gr_web_run_again(int status);  // from web_library.js

int main(int argc, char** argv) {
  int status = 0;
  do {
    status = GrProgramMain(argc, argv);
    std::fflush(stdout);
    std::fflush(stderr);
  } while (gr_web_run_again(status));
  std::exit(status);
}
