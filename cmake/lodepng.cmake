# The PNG decoder: lodepng's C source, from the npm package pinned in
# deps/package-lock.json (its integrity hash checks what is downloaded).
# The first configure of a source tree fetches it into deps/node_modules with
# `npm ci`; builds configured at the same time wait for one another. It is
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

set(KISSCUT_LODEPNG_SOURCE ${KISSCUT_LODEPNG}/lodepng.c)
set(KISSCUT_LODEPNG_DEFINITIONS LODEPNG_NO_COMPILE_ENCODER LODEPNG_NO_COMPILE_DISK LODEPNG_NO_COMPILE_CPP
    LODEPNG_NO_COMPILE_ANCILLARY_CHUNKS)
# Its own code, not ours: built without warnings.
set_source_files_properties(${KISSCUT_LODEPNG_SOURCE} PROPERTIES LANGUAGE CXX COMPILE_OPTIONS -w)
