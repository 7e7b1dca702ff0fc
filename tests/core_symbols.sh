#!/bin/sh
# Checks that the core library calls nothing of the system it runs on: of
# every symbol its objects need from outside, each is a part of the language's
# own library (memory, strings, allocation, exceptions' unwinding) or of the
# sanitizers, never a function that opens, reads, writes, renames, lists or
# enters a file or directory, looks at the locale or writes to a console.
#   core_symbols.sh NM LIBRARY
set -eu
nm=$1
library=$2
defined=$(mktemp)
needed=$(mktemp)
trap 'rm -f "$defined" "$needed"' EXIT
"$nm" --defined-only --format=posix "$library" 2>/dev/null | awk 'NF >= 2 && $1 !~ /:$/ { print $1 }' | sort -u >"$defined"
"$nm" --undefined-only --format=posix "$library" 2>/dev/null | awk 'NF >= 2 && $1 !~ /:$/ { print $1 }' | sort -u |
  comm -23 - "$defined" | c++filt >"$needed"
# What the core may need: the C library's memory functions and allocation
# (the PNG decoder's), the C++ library's strings, containers, functions,
# allocation and error paths, the run-time support of the language (with
# the compilers' record of the processor's features, from which a pass built
# for more than one processor is chosen), and the sanitizers' hooks.
outside=$(grep -v -E \
  -e '^(memchr|memcmp|memcpy|memmove|memset|strlen|malloc|calloc|realloc|free|abort|__stack_chk_fail|__dso_handle|_GLOBAL_OFFSET_TABLE_)$' \
  -e '^(_Unwind_Resume|__gxx_personality_v0|__cxa_[a-z_]+)$' \
  -e '^(__cpu_indicator_init|__cpu_model|__cpu_features2)$' \
  -e '^(__asan|__ubsan|__sanitizer|__sancov)' \
  -e '^operator (new|delete)' -e '^(vtable|typeinfo|typeinfo name) for ' \
  -e '^std::' "$needed" | grep -v -x '' || true)
# The C++ library's own parts that reach the system.
host=$(grep -E 'std::(__cxx11::)?(basic_[io]?fstream|basic_filebuf|filesystem|locale|ios_base|cout|cerr|clog|cin)' "$needed" || true)
if [ -n "$outside$host" ]; then
  echo "the core library needs what it must not:"
  printf '%s\n' "$outside" "$host" | sed '/^$/d'
  exit 1
fi
echo "the core library needs $(wc -l <"$needed") symbols from outside, none of the system's"
