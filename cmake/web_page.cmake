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

# The page's own files, copied beside the module.
set(tola_page_sources index.html page.js screen.js keys.js editor.js files.js zip.js worker.js page.css)
set(tola_page_outputs)
foreach(f ${tola_page_sources})
  add_custom_command(OUTPUT "${TOLA_PAGE_DIR}/${f}"
    COMMAND ${CMAKE_COMMAND} -E copy_if_different "${CMAKE_SOURCE_DIR}/web/${f}" "${TOLA_PAGE_DIR}/${f}"
    DEPENDS "${CMAKE_SOURCE_DIR}/web/${f}" VERBATIM)
  list(APPEND tola_page_outputs "${TOLA_PAGE_DIR}/${f}")
endforeach()
add_custom_target(web_page ALL DEPENDS ${tola_page_outputs})
