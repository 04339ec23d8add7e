// Test helper for the process tests: records its arguments and exits with a chosen status.
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (const char* out = std::getenv("VARO_ECHO_OUT")) {
    if (FILE* f = std::fopen(out, "w")) {
      for (int i = 1; i < argc; ++i) std::fprintf(f, "%s\n", argv[i]);
      std::fclose(f);
    }
  }
  const char* status = std::getenv("VARO_ECHO_STATUS");
  return status ? std::atoi(status) : 0;
}
