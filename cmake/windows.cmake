# The native Windows build, included by CMakeLists.txt when it is cross-built
# with cmake/mingw-w64-x86_64.cmake: kisscut.exe, and the tests of the Windows
# host layer, which run under wine.

# kisscut.exe takes its arguments as UTF-16 (wmain), carries no symbols, and
# has a manifest that lets it take long paths.
target_link_options(kisscut PRIVATE -municode -s)
enable_language(RC)
target_sources(kisscut PRIVATE src/platform/windows.rc)

# Windows programs of this build run through wine-run: the tests, and the
# listing of the tests that a GoogleTest program holds.
set(KISSCUT_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix)
configure_file(cmake/wine-run.in ${CMAKE_BINARY_DIR}/wine-run @ONLY
  FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine-run)

if(KISSCUT_TESTS)
  enable_testing()
  set(GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's sources, built for Windows with the tests")
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(${GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  add_subdirectory(tests/windows)

  # kisscut.exe is one file: at most 512 KiB, and it needs no DLL besides
  # those of Windows (the system's C runtime, ntdll and user32 included).
  add_test(NAME KisscutExeIsOneSmallFile
    COMMAND sh -c "test $(stat -c %s '$<TARGET_FILE:kisscut>') -le 524288 || exit 1
      ${CMAKE_OBJDUMP} -p '$<TARGET_FILE:kisscut>' | sed -n 's/^[[:space:]]*DLL Name: //p' | tr A-Z a-z |
        grep -v -x -e kernel32.dll -e ntdll.dll -e user32.dll -e msvcrt.dll -e ucrtbase.dll -e 'api-ms-win-.*' && exit 1; exit 0")
endif()

# The Windows zip (make windows-zip): kisscut.exe, the guide and the licence
# as plain text with CR LF line ends, and the example set, its lists with CR
# LF as well, in one folder.
configure_file(${PROJECT_SOURCE_DIR}/packaging/README.txt ${CMAKE_BINARY_DIR}/README.txt @ONLY NEWLINE_STYLE CRLF)
configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${CMAKE_BINARY_DIR}/LICENSE.txt @ONLY NEWLINE_STYLE CRLF)
foreach(list SET.TXT SET-JA.TXT)
  configure_file(${PROJECT_SOURCE_DIR}/examples/doll/${list} ${CMAKE_BINARY_DIR}/doll/${list} @ONLY NEWLINE_STYLE CRLF)
endforeach()
install(TARGETS kisscut RUNTIME DESTINATION .)
install(FILES ${CMAKE_BINARY_DIR}/README.txt ${CMAKE_BINARY_DIR}/LICENSE.txt DESTINATION .)
install(FILES examples/doll/SHEET.BMP ${CMAKE_BINARY_DIR}/doll/SET.TXT ${CMAKE_BINARY_DIR}/doll/SET-JA.TXT DESTINATION doll)
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_FILE_NAME kisscut-${PROJECT_VERSION}-win64)
include(CPack)
