# Compiles for WebAssembly (wasm32-wasi) with Debian's clang 14, wasi-libc,
# the wasm32 libc++ and compiler-rt builtins, and lld: the conversion for the
# web page (make web). Debian's wasm32 libc++abi has no exception support,
# so nothing is built with exceptions. CMake 3.25 knows no WASI system: the
# build is one for a generic system, told apart by KISSCUT_WASM.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR wasm32)
set(KISSCUT_WASM ON)

set(CMAKE_CXX_COMPILER clang++-14)
set(CMAKE_CXX_COMPILER_TARGET wasm32-wasi)
set(CMAKE_AR llvm-ar-14)
set(CMAKE_RANLIB llvm-ranlib-14)
set(CMAKE_NM llvm-nm-14)
# The passes over pixels take 16 at a time with the SIMD instructions, and
# large copies are one instruction with bulk memory: browsers since 2023
# (Chrome and Edge 91, Firefox 89, Safari 16.4) have both.
set(CMAKE_CXX_FLAGS_INIT "-fno-exceptions -msimd128 -mbulk-memory")

# The compiler checks link a program; a reactor needs no main.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)

# clang runs whatever wasm-opt it finds on PATH when the link line carries
# an optimisation level, and the module would then differ with the machine
# it is built on. The link line gets no compile flags: the objects carry
# their optimisation, and the module is the same without.
set(CMAKE_CXX_LINK_EXECUTABLE "<CMAKE_CXX_COMPILER> <LINK_FLAGS> <OBJECTS> -o <TARGET> <LINK_LIBRARIES>")
