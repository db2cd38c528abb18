# The WebAssembly build (emscripten): the libraries come from the sysroot scripts/web-deps makes,
# the game becomes zintor.html/js/wasm/data with the assets preloaded (all but the pictures that
# come behind the main menu, zintor-more.data: see tools/web_assets.py), and no tests are built.
if(NOT EMSCRIPTEN)
  message(FATAL_ERROR "ZINTOR_WEB needs the emscripten toolchain: configure with emcmake (see scripts/build-web)")
endif()
if(NOT ZINTOR_WEB_SYSROOT)
  message(FATAL_ERROR "ZINTOR_WEB_SYSROOT is not set: run scripts/web-deps and pass its path")
endif()

set(ZINTOR_BUILD_TESTS OFF CACHE BOOL "Build the test suite" FORCE)
set(ZINTOR_BUILD_BENCH OFF CACHE BOOL "Build the benchmarks" FORCE)
list(APPEND CMAKE_FIND_ROOT_PATH "${ZINTOR_WEB_SYSROOT}")
list(APPEND CMAKE_PREFIX_PATH "${ZINTOR_WEB_SYSROOT}")
set(ENV{PKG_CONFIG_LIBDIR} "${ZINTOR_WEB_SYSROOT}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

# Built for size: a phone downloads every byte before the first frame. ZINTOR_WEB_OPT is the
# optimisation of the game's code and of the final link (where emscripten runs binaryen's wasm-opt
# at the same level); ZINTOR_WEB_LTO optimises the game's code across its files at the link.
set(ZINTOR_WEB_OPT "-Oz" CACHE STRING "Optimisation of the page's code and its link (-Oz, -Os, -O2...)")
option(ZINTOR_WEB_LTO "Link-time optimisation of the page's code" OFF)
foreach(lang C CXX)
  set(CMAKE_${lang}_FLAGS_MINSIZEREL "${ZINTOR_WEB_OPT} -DNDEBUG")
  set(CMAKE_${lang}_FLAGS_RELEASE "${ZINTOR_WEB_OPT} -DNDEBUG")
endforeach()
if(ZINTOR_WEB_LTO)
  add_compile_options(-flto)
  add_link_options(-flto)
endif()

# C++ exceptions (and setjmp/longjmp) the way the sysroot's libraries use them (scripts/web-deps
# writes which): WebAssembly's own, or emscripten's JavaScript-based catching (every call that
# may throw goes out through a JavaScript wrapper: a larger and slower page).
set(ZINTOR_WEB_EXCEPTIONS js)
if(EXISTS ${ZINTOR_WEB_SYSROOT}/exceptions)
  file(STRINGS ${ZINTOR_WEB_SYSROOT}/exceptions ZINTOR_WEB_EXCEPTIONS LIMIT_COUNT 1)
endif()
if(ZINTOR_WEB_EXCEPTIONS STREQUAL "wasm")
  set(ZINTOR_WEB_EH_FLAGS -fwasm-exceptions -sSUPPORT_LONGJMP=wasm)
else()
  set(ZINTOR_WEB_EH_FLAGS -fexceptions -sDISABLE_EXCEPTION_CATCHING=0)
endif()
add_compile_options(${ZINTOR_WEB_EH_FLAGS})
add_link_options(${ZINTOR_WEB_EH_FLAGS})
# What LLVM 14's C++ library lacks, under the standard names (see the header).
include_directories(BEFORE SYSTEM ${CMAKE_CURRENT_LIST_DIR}/web-include)
add_compile_options("$<$<COMPILE_LANGUAGE:CXX>:SHELL:-include ${CMAKE_CURRENT_LIST_DIR}/web-include/web_compat.h>")

# The allocator: emscripten's small one (the game allocates little once a frame is running)
# or dlmalloc. The optimiser's passes run until they change nothing more (a slower link).
set(ZINTOR_WEB_MALLOC "emmalloc" CACHE STRING "The page's allocator (emmalloc, dlmalloc)")
option(ZINTOR_WEB_CONVERGE "Run the optimiser's passes until the page stops shrinking" ON)
set(ZINTOR_WEB_SIZE_OPTIONS -sMALLOC=${ZINTOR_WEB_MALLOC})
if(ZINTOR_WEB_CONVERGE)
  list(APPEND ZINTOR_WEB_SIZE_OPTIONS -sBINARYEN_EXTRA_PASSES=--converge)
endif()

# zintor_web_link(<target>): links a program as a page, the assets preloaded.
function(zintor_web_link target)
  set(web ${CMAKE_SOURCE_DIR}/web)
  set_target_properties(${target} PROPERTIES SUFFIX ".html")
  target_link_options(${target} PRIVATE
    -lopenal -lidbfs.js
    # libsndfile's codecs (Ogg Vorbis sounds), which its pkg-config file names only for static links.
    -L${ZINTOR_WEB_SYSROOT}/lib -lvorbisenc -lvorbis -logg -lFLAC -lopus
    -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB -sTOTAL_STACK=1MB ${ZINTOR_WEB_SIZE_OPTIONS}
    -sMIN_WEBGL_VERSION=1 -sMAX_WEBGL_VERSION=2
    -sEXPORTED_RUNTIME_METHODS=FS,callMain
    -sENVIRONMENT=web
    --shell-file ${web}/shell.html
    -sMINIFY_HTML=0
    --preload-file ${CMAKE_BINARY_DIR}/assets-web@/assets)
  add_dependencies(${target} zintor_web_assets)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${web}/shell.html ${web}/sw.js
    ${CMAKE_BINARY_DIR}/assets-web.stamp)
endfunction()

# zintor_web_target(<target>): the page's build of the program, and the page around it.
function(zintor_web_target target)
  set(web ${CMAKE_SOURCE_DIR}/web)
  # The assets as the page downloads them: fonts cut down to the characters the game shows.
  file(GLOB_RECURSE assets CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/*)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/assets-web.stamp
    COMMAND /usr/bin/python3 ${CMAKE_SOURCE_DIR}/tools/web_assets.py ${CMAKE_SOURCE_DIR}/assets ${CMAKE_BINARY_DIR}/assets-web
            ${CMAKE_BINARY_DIR}/zintor-more.data
    COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_BINARY_DIR}/assets-web.stamp
    DEPENDS ${assets} ${CMAKE_SOURCE_DIR}/tools/web_assets.py
    COMMENT "the page's assets")
  add_custom_target(zintor_web_assets DEPENDS ${CMAKE_BINARY_DIR}/assets-web.stamp)
  zintor_web_link(${target})
  # The page around the program: manifest, service worker, icons, styles.
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${web}/static ${CMAKE_BINARY_DIR}
    COMMAND /usr/bin/python3 ${CMAKE_SOURCE_DIR}/tools/web_icons.py ${CMAKE_SOURCE_DIR}/assets ${CMAKE_BINARY_DIR}/icons
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_BINARY_DIR}/zintor.html ${CMAKE_BINARY_DIR}/index.html
    COMMAND /usr/bin/python3 ${CMAKE_SOURCE_DIR}/tools/web_sw.py ${web}/sw.js ${CMAKE_BINARY_DIR}
    COMMENT "the page's files")
endfunction()

# The allocation probe: the program with a counting operator new, as a page of its own
# (zintor_alloc.html beside index.html; built only when asked: the browser tests' figures).
function(zintor_web_alloc_probe)
  add_executable(zintor_alloc EXCLUDE_FROM_ALL src/app/main.cpp tests/web/probe/alloc_count.cpp)
  target_link_libraries(zintor_alloc PRIVATE app)
  target_compile_definitions(zintor_alloc PRIVATE ZINTOR_VERSION="${PROJECT_VERSION}")
  set_target_properties(zintor_alloc PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
  zintor_web_link(zintor_alloc)
endfunction()

# The browser tests, one ctest test each (ctest --test-dir build-web): they play the page this
# build makes, and compare it with the desktop program's headless runs.
set(ZINTOR_DESKTOP_BINARY "${CMAKE_SOURCE_DIR}/build/zintor" CACHE FILEPATH "The desktop program the browser tests compare with")
find_program(ZINTOR_NODE node)
if(ZINTOR_NODE)
  enable_testing()
  file(STRINGS ${CMAKE_SOURCE_DIR}/tests/web/run.js _web_tests REGEX "^  async [A-Za-z]+\\(")
  foreach(line ${_web_tests})
    string(REGEX REPLACE "^  async ([A-Za-z]+)\\(.*" "\\1" name "${line}")
    add_test(NAME WebPage.${name}
      COMMAND ${ZINTOR_NODE} ${CMAKE_SOURCE_DIR}/tests/web/run.js --build ${CMAKE_BINARY_DIR}
              --desktop ${ZINTOR_DESKTOP_BINARY} --only ${name})
    set_tests_properties(WebPage.${name} PROPERTIES TIMEOUT 300 FAIL_REGULAR_EXPRESSION "^FAIL ")
  endforeach()
endif()
