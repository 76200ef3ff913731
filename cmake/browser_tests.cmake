# The page's tests in Debian's headless Chromium (ctest -L browser), driven by
# puppeteer-core (npm ci in tests/browser): they load the page of the web build
# (cmake --workflow --preset web) and compare it with this build's tola and tcode.
# Without that page, chromium or the node modules they are skipped (exit 77), not
# failed. Left out of the sanitizer build: they test the page, which that build
# does not make, and the normal build runs them already.
if(TOLA_SANITIZE OR EMSCRIPTEN)
  return()
endif()
set(TOLA_WEB_PAGE_DIR "${CMAKE_SOURCE_DIR}/build-web/page" CACHE PATH
    "The web build's page folder, for the browser tests")
find_program(TOLA_NODE node)
if(NOT TOLA_NODE)
  message(STATUS "node not found: the browser tests are not built")
  return()
endif()
foreach(scenario menus compile_run input_run rir persist editor_cp437 second_tab screen_match)
  add_test(NAME browser_${scenario}
           COMMAND ${TOLA_NODE} ${CMAKE_SOURCE_DIR}/tests/browser/run.mjs ${scenario})
  set_tests_properties(browser_${scenario} PROPERTIES
    LABELS browser SKIP_RETURN_CODE 77 TIMEOUT 180
    RESOURCE_LOCK tola_browser  # one Chromium at a time: the machine is small
    ENVIRONMENT "TOLA_PAGE_DIR=${TOLA_WEB_PAGE_DIR};TOLA_SOURCE_DIR=${CMAKE_SOURCE_DIR};TOLA_NATIVE_TOLA=$<TARGET_FILE:tola>;TOLA_NATIVE_TCODE=$<TARGET_FILE:tcode>")
endforeach()
# The same, served by Python's plain static server (no isolation headers): the page's
# service worker isolates it.
foreach(scenario compile_run input_run)
  add_test(NAME browser_${scenario}_static
           COMMAND ${TOLA_NODE} ${CMAKE_SOURCE_DIR}/tests/browser/run.mjs ${scenario} --static)
  set_tests_properties(browser_${scenario}_static PROPERTIES
    LABELS browser SKIP_RETURN_CODE 77 TIMEOUT 180 RESOURCE_LOCK tola_browser
    ENVIRONMENT "TOLA_PAGE_DIR=${TOLA_WEB_PAGE_DIR};TOLA_SOURCE_DIR=${CMAKE_SOURCE_DIR};TOLA_NATIVE_TOLA=$<TARGET_FILE:tola>;TOLA_NATIVE_TCODE=$<TARGET_FILE:tcode>")
endforeach()
# The page for a class: offline, updates, screen sizes, typing, buttons, packs.
foreach(scenario offline no_loop update screen_sizes typing buttons pack)
  add_test(NAME browser_${scenario}
           COMMAND ${TOLA_NODE} ${CMAKE_SOURCE_DIR}/tests/browser/page_test.mjs ${scenario})
  set_tests_properties(browser_${scenario} PROPERTIES
    LABELS browser SKIP_RETURN_CODE 77 TIMEOUT 180 RESOURCE_LOCK tola_browser
    ENVIRONMENT "TOLA_PAGE_DIR=${TOLA_WEB_PAGE_DIR};TOLA_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
endforeach()
# The bytes of a first visit: every file that has a compressed copy sent compressed,
# and the large ones once (the figure itself, against the page's goal of 350 KB, is
# printed: it grows with the programs, which this test does not judge).
add_test(NAME browser_first_visit_bytes
         COMMAND ${TOLA_NODE} ${CMAKE_SOURCE_DIR}/tests/browser/sizes.mjs --check)
set_tests_properties(browser_first_visit_bytes PROPERTIES
  LABELS browser SKIP_RETURN_CODE 77 TIMEOUT 180 RESOURCE_LOCK tola_browser
  ENVIRONMENT "TOLA_PAGE_DIR=${TOLA_WEB_PAGE_DIR};TOLA_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
# The pack reader (web/pack.js) on archives made by Python's zipfile (node alone).
add_test(NAME browser_pack_reader COMMAND ${TOLA_NODE} ${CMAKE_SOURCE_DIR}/tests/browser/pack_test.mjs)
set_tests_properties(browser_pack_reader PROPERTIES LABELS browser
  ENVIRONMENT "TOLA_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
# web/serve.py: the compressed files it sends, and when it does not.
add_test(NAME browser_serve COMMAND python3 ${CMAKE_SOURCE_DIR}/tests/browser/serve_test.py)
set_tests_properties(browser_serve PROPERTIES LABELS browser
  ENVIRONMENT "TOLA_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
# The browser build's tcode under node against the native one, on every example.
add_test(NAME browser_tcode_node COMMAND ${TOLA_NODE} ${CMAKE_SOURCE_DIR}/tests/browser/tcode_node.mjs)
set_tests_properties(browser_tcode_node PROPERTIES
  LABELS browser SKIP_RETURN_CODE 77 TIMEOUT 300
  ENVIRONMENT "TOLA_WEB_TCODE=${TOLA_WEB_PAGE_DIR}/../tcode.js;TOLA_SOURCE_DIR=${CMAKE_SOURCE_DIR};TOLA_NATIVE_TOLA=$<TARGET_FILE:tola>;TOLA_NATIVE_TCODE=$<TARGET_FILE:tcode>")
# The page's key table: browser key events to PC key codes (node alone).
add_test(NAME browser_keys COMMAND ${TOLA_NODE} ${CMAKE_SOURCE_DIR}/tests/browser/keys_test.mjs)
set_tests_properties(browser_keys PROPERTIES LABELS browser
  ENVIRONMENT "TOLA_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
# The page's .zip of the folder, opened by Python's zipfile (node alone).
add_test(NAME browser_zip COMMAND ${TOLA_NODE} ${CMAKE_SOURCE_DIR}/tests/browser/zip_test.mjs)
set_tests_properties(browser_zip PROPERTIES LABELS browser
  ENVIRONMENT "TOLA_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
# The page's editor after a compile with errors (at the first error's line, numbered),
# and INPUT's line in the page (its keys, Ctrl+C).
foreach(scenario editor_lines input_line)
  add_test(NAME browser_${scenario}
           COMMAND ${TOLA_NODE} ${CMAKE_SOURCE_DIR}/tests/browser/editor_lines_test.mjs ${scenario})
  set_tests_properties(browser_${scenario} PROPERTIES
    LABELS browser SKIP_RETURN_CODE 77 TIMEOUT 180
    RESOURCE_LOCK tola_browser
    ENVIRONMENT "TOLA_PAGE_DIR=${TOLA_WEB_PAGE_DIR};TOLA_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
endforeach()
# The debugger walked with the page's F-key buttons.
add_test(NAME browser_debugger COMMAND ${TOLA_NODE} ${CMAKE_SOURCE_DIR}/tests/browser/debugger_test.mjs)
set_tests_properties(browser_debugger PROPERTIES
  LABELS browser SKIP_RETURN_CODE 77 TIMEOUT 180
  RESOURCE_LOCK tola_browser
  ENVIRONMENT "TOLA_PAGE_DIR=${TOLA_WEB_PAGE_DIR};TOLA_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
