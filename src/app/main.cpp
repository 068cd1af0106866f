#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("whz04 %s\n", WHZ04_VERSION);
      return 0;
    }
  }
  std::printf("Usage: whz04 [--list] [--demo] [--help] [--version]\n");
  return 0;
}
