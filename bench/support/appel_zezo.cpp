// An outside program calling the engine as the application does: it loads
// the library by its absolute path, resolves the two C functions through
// that handle, reads one request from a file, calls tessamuro_analyser and
// releases the reply. It prints one line: the call's time in milliseconds
// (request text to reply text), the reply's length in bytes and whether the
// reply holds the given sign (1 or 0; 1 when none is given).
//
//   appel_zezo <library> <request file> [sign]
#include <dlfcn.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
  if (argc < 3 || argc > 4) {
    std::fprintf(stderr, "usage: %s <library> <request file> [sign]\n", argv[0]);
    return 2;
  }
  void* bibliotheque = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (bibliotheque == nullptr) {
    std::fprintf(stderr, "%s\n", dlerror());
    return 1;
  }
  using Analyser = char* (*)(const char*);
  using Liberer = void (*)(char*);
  const auto analyser = reinterpret_cast<Analyser>(dlsym(bibliotheque, "tessamuro_analyser"));
  const auto liberer = reinterpret_cast<Liberer>(dlsym(bibliotheque, "tessamuro_liberer"));
  if (analyser == nullptr || liberer == nullptr) {
    std::fprintf(stderr, "the library lacks its functions\n");
    return 1;
  }
  std::ifstream flux(argv[2], std::ios::binary | std::ios::ate);
  std::string requete(flux ? static_cast<std::size_t>(flux.tellg()) : 0, '\0');
  if (!flux || !flux.seekg(0).read(requete.data(), static_cast<std::streamsize>(requete.size()))) {
    std::fprintf(stderr, "cannot read %s\n", argv[2]);
    return 1;
  }

  const auto debut = std::chrono::steady_clock::now();
  char* reponse = analyser(requete.c_str());
  const auto fin = std::chrono::steady_clock::now();

  const bool signe = argc < 4 || std::strstr(reponse, argv[3]) != nullptr;
  std::printf("%.3f %zu %d\n", std::chrono::duration<double, std::milli>(fin - debut).count(), std::strlen(reponse),
              signe ? 1 : 0);
  liberer(reponse);
  return signe ? 0 : 3;
}
