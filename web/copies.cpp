// The C library's copies for the page's build. Debian's wasi-libc is built
// without the bulk memory instructions, and the C++ library's strings call
// its memcpy for every piece of every output; these take one instruction
// each, as the compiler's own inline copies do.
#include <cstddef>

extern "C" void* memcpy(void* to, const void* from, size_t size) {
  __builtin_memcpy(to, from, size);
  return to;
}

extern "C" void* memmove(void* to, const void* from, size_t size) {
  __builtin_memmove(to, from, size);
  return to;
}

extern "C" void* memset(void* to, int value, size_t size) {
  __builtin_memset(to, value, size);
  return to;
}
