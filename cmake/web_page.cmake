# The page (emscripten only): tola with every tool runs in a Web Worker, tcode inside
# it; the data files and the examples are packed into tola.data. Everything the page
# needs ends up in ${CMAKE_BINARY_DIR}/page (serve it with web/serve.py).
if(NOT EMSCRIPTEN)
  return()
endif()

tola_library(tola_web web tola_shell tola_tcode)
target_link_libraries(tola PRIVATE tola_web)

set(TOLA_PAGE_DIR "${CMAKE_BINARY_DIR}/page")
set(tola_data_files tola.msg tola.ini tola.hlp key.dat tavcomp.dat rir.dat)
set(tola_preload)
foreach(f ${tola_data_files})
  list(APPEND tola_preload "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/data/${f}@${TOLA_INSTALLED_DATA_DIR}/${f}")
endforeach()
file(GLOB tola_examples CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/examples/*")
foreach(f ${tola_examples})
  get_filename_component(n "${f}" NAME)
  list(APPEND tola_preload "SHELL:--preload-file ${f}@/tola/examples/${n}")
endforeach()

set_target_properties(tola PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${TOLA_PAGE_DIR}")
target_link_options(tola PRIVATE
  -sENVIRONMENT=worker -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=33554432
  -sFORCE_FILESYSTEM=1 -sEXIT_RUNTIME=1 "-sEXPORTED_RUNTIME_METHODS=[FS,callMain]"
  ${tola_preload})
list(TRANSFORM tola_data_files PREPEND "${CMAKE_SOURCE_DIR}/data/")
set_property(TARGET tola APPEND PROPERTY LINK_DEPENDS ${tola_data_files} ${tola_examples})

# tcode for node, on the machine's own files: the same interpreter, for comparing its
# output and speed with the native build.
target_link_options(tcode PRIVATE -sENVIRONMENT=node -sNODERAWFS=1 -sALLOW_MEMORY_GROWTH=1
  -sINITIAL_MEMORY=33554432 -sEXIT_RUNTIME=1)

# The page's own files beside the module, made by web/build-page.mjs: index.html and
# the service worker carry the build's version (a hash of every file), the manifest's
# icons are drawn, and each large file gets NAME.br and NAME.gz beside it.
find_program(TOLA_BUILD_NODE NAMES node nodejs REQUIRED)
set(tola_page_sources index.html sw.js page.js channel.js screen.js keys.js typing.js editor.js
    files.js zip.js pack.js page.css worker.js manifest.webmanifest build-page.mjs)
list(TRANSFORM tola_page_sources PREPEND "${CMAKE_SOURCE_DIR}/web/")
add_custom_command(OUTPUT "${TOLA_PAGE_DIR}/sw.js"
  COMMAND ${TOLA_BUILD_NODE} "${CMAKE_SOURCE_DIR}/web/build-page.mjs" "${CMAKE_SOURCE_DIR}/web" "${TOLA_PAGE_DIR}"
  DEPENDS ${tola_page_sources} tola
  COMMENT "The page's folder: versioned, compressed" VERBATIM)
add_custom_target(web_page ALL DEPENDS "${TOLA_PAGE_DIR}/sw.js")
