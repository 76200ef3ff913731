# The browser build (emscripten): every file compiled and linked with exceptions on
# (the toolchain turns catching off by default), optimised for speed. No ncurses
# there: console/web_console.cpp takes the terminal back end's place.
if(NOT EMSCRIPTEN)
  return()
endif()
# wasm: WebAssembly's own exceptions (the page's choice: no cost until one is thrown);
# js: emscripten's JavaScript exceptions, for comparing.
set(TOLA_WEB_EXCEPTIONS wasm CACHE STRING "How the browser build catches: wasm or js")
if(TOLA_WEB_EXCEPTIONS STREQUAL "js")
  add_compile_options(-fexceptions)
  add_link_options(-fexceptions)
else()
  add_compile_options(-fwasm-exceptions)
  add_link_options(-fwasm-exceptions)
endif()
# What its library lacks of C++20 (std::ranges::all_of, ...), supplied before every file.
add_compile_options("SHELL:-include ${CMAKE_SOURCE_DIR}/cmake/web_compat.h")
# clang warns where GCC, the native compiler the code is kept clean with, does not.
add_compile_options(-Wno-missing-field-initializers -Wno-unused-private-field)
# Link-time optimisation: the interpreter's statement loop gets its helpers of other files
# inlined (tcode runs its loops 2x faster in the page with it).
if(CMAKE_BUILD_TYPE STREQUAL "Release" OR CMAKE_BUILD_TYPE STREQUAL "RelWithDebInfo")
  add_compile_options(-O3 -flto)
  add_link_options(-O3 -flto)
endif()
# Its node needs to find the acorn module where Debian installs node modules.
if(NOT DEFINED ENV{NODE_PATH} AND EXISTS /usr/share/nodejs)
  set(ENV{NODE_PATH} /usr/share/nodejs)
endif()
