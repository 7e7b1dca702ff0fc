# The PNG decoder: lodepng's C source, from the npm package pinned in
# deps/package-lock.json (its integrity hash checks what is downloaded).
# The first configure of a source tree fetches it into deps/node_modules with
# `npm ci`; builds configured at the same time wait for one another. Every
# configure then checks the files compiled against deps/lodepng.sha256,
# recorded from the package of the lock file's integrity, so that nothing
# changed in deps/node_modules since is built. It is
# compiled into the core with the same settings in every build: decoding
# from memory only, no encoder, no files, no C++ wrapper, no ancillary
# chunks.
set(KISSCUT_DEPS ${PROJECT_SOURCE_DIR}/deps)
set(KISSCUT_LODEPNG ${KISSCUT_DEPS}/node_modules/lodepng/vendor)

if(NOT EXISTS ${KISSCUT_LODEPNG}/lodepng.c OR NOT EXISTS ${KISSCUT_LODEPNG}/lodepng.h)
  file(LOCK ${KISSCUT_DEPS} DIRECTORY GUARD FILE)
  if(NOT EXISTS ${KISSCUT_LODEPNG}/lodepng.c OR NOT EXISTS ${KISSCUT_LODEPNG}/lodepng.h)
    find_program(KISSCUT_NPM npm)
    if(NOT KISSCUT_NPM)
      message(FATAL_ERROR "kisscut's PNG decoder (lodepng) is fetched with npm, which is not installed: "
                          "install Debian's nodejs and npm packages (README.md, \"Building\").")
    endif()
    message(STATUS "Fetching lodepng into ${KISSCUT_DEPS}/node_modules")
    execute_process(COMMAND ${KISSCUT_NPM} ci --ignore-scripts --no-audit --no-fund
                    WORKING_DIRECTORY ${KISSCUT_DEPS} RESULT_VARIABLE KISSCUT_NPM_RESULT)
    if(NOT KISSCUT_NPM_RESULT EQUAL 0 OR NOT EXISTS ${KISSCUT_LODEPNG}/lodepng.c)
      message(FATAL_ERROR "npm ci in ${KISSCUT_DEPS} could not fetch lodepng (${KISSCUT_NPM_RESULT})")
    endif()
  endif()
  file(LOCK ${KISSCUT_DEPS} DIRECTORY RELEASE)
endif()

# Fails the configure unless the lock file still pins the package that
# deps/lodepng.sha256 was recorded from and each file compiled has the hash
# recorded there.
function(kisscut_check_lodepng)
  file(READ ${KISSCUT_DEPS}/package-lock.json lock)
  string(JSON locked ERROR_VARIABLE error GET "${lock}" packages node_modules/lodepng integrity)
  file(STRINGS ${KISSCUT_DEPS}/lodepng.sha256 recorded REGEX "^# sha512-")
  if(error OR NOT recorded STREQUAL "# ${locked}")
    message(FATAL_ERROR "deps/lodepng.sha256 was not recorded from the lodepng that deps/package-lock.json pins "
                        "(${locked}): record the hashes of that package's files anew.")
  endif()
  foreach(file lodepng.c lodepng.h)
    set(path node_modules/lodepng/vendor/${file})
    string(REPLACE "." "\\." pattern "${path}")
    file(STRINGS ${KISSCUT_DEPS}/lodepng.sha256 expected REGEX "^[0-9a-f]+  ${pattern}$")
    string(REGEX REPLACE "  .*" "" expected "${expected}")
    file(SHA256 ${KISSCUT_DEPS}/${path} actual)
    if(NOT actual STREQUAL expected)
      message(FATAL_ERROR "deps/${path} is not the file of the lodepng package that deps/package-lock.json pins "
                          "(SHA-256 ${actual}; deps/lodepng.sha256 records \"${expected}\"): remove "
                          "deps/node_modules and configure again to fetch it anew.")
    endif()
  endforeach()
endfunction()
kisscut_check_lodepng()

set(KISSCUT_LODEPNG_SOURCE ${KISSCUT_LODEPNG}/lodepng.c)
set(KISSCUT_LODEPNG_DEFINITIONS LODEPNG_NO_COMPILE_ENCODER LODEPNG_NO_COMPILE_DISK LODEPNG_NO_COMPILE_CPP
    LODEPNG_NO_COMPILE_ANCILLARY_CHUNKS)
# Its own code, not ours: built without warnings.
set_source_files_properties(${KISSCUT_LODEPNG_SOURCE} PROPERTIES LANGUAGE CXX COMPILE_OPTIONS -w)
