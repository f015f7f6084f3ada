# The game as a static web page, compiled with emscripten against SDL2 and its
# companions built for the browser (scripts/web.sh builds them into a prefix).
# Included from the top CMakeLists.txt once the game's own library exists.

set(PYOKO_PAGE_DIR "${CMAKE_BINARY_DIR}/page" CACHE PATH "Where the page's files go")
set(PYOKO_WEB_FONT "" CACHE FILEPATH "The subset gothic face shipped with the page")
set(PYOKO_WEB_FONT_LICENSE "" CACHE FILEPATH "The face's licence, shipped beside the page")
set(PYOKO_WEB_ICONS_DIR "" CACHE PATH "The page's icons, made from the desktop's")

# Static builds name their targets with -static; either kind links.
function(pyoko_pick_target out)
  foreach(candidate ${ARGN})
    if(TARGET ${candidate})
      set(${out} ${candidate} PARENT_SCOPE)
      return()
    endif()
  endforeach()
  message(FATAL_ERROR "none of ${ARGN} found")
endfunction()
pyoko_pick_target(PYOKO_SDL2 SDL2::SDL2-static SDL2::SDL2)
pyoko_pick_target(PYOKO_SDL2_IMAGE SDL2_image::SDL2_image-static SDL2_image::SDL2_image)
pyoko_pick_target(PYOKO_SDL2_MIXER SDL2_mixer::SDL2_mixer-static SDL2_mixer::SDL2_mixer)
pyoko_pick_target(PYOKO_SDL2_TTF SDL2_ttf::SDL2_ttf-static SDL2_ttf::SDL2_ttf)

# The desktop's clock, instance lock, fontconfig search, pacing, full-screen
# start, want of on-screen buttons, solver process, clipboard, sound opened
# at start-up and text kept only as pixels give way to the browser's own
# (src/platform/web); the rest of the backend is the desktop's.
foreach(desktop_only clock.cpp instance_lock.cpp font_face.cpp pacing.cpp touch.cpp window_mode.cpp
    solver.cpp links.cpp sound_start.cpp text_mirror.cpp)
  list(REMOVE_ITEM PYOKO_SDL_SOURCES ${PROJECT_SOURCE_DIR}/src/platform/sdl/${desktop_only})
endforeach()
file(GLOB PYOKO_WEB_SOURCES CONFIGURE_DEPENDS src/platform/web/*.cpp)
# The scripts the stage editor and a ghost play, and the solver's worker
# reads; without the stage files' checksums, which need Nettle and which only
# the desktop's programs write.
add_library(pyoko_script STATIC
  src/script/script.cpp src/script/script_file.cpp src/script/key_runs.cpp
  src/script/recording.cpp src/script/recorded_stages.cpp src/script/playback.cpp)
target_include_directories(pyoko_script PUBLIC src)

# Saved files are kept in the browser's storage (src/platform/web/kept_files.cpp).
get_target_property(PYOKO_POSIX_FILE_SOURCES pyoko_posix_files SOURCES)
list(REMOVE_ITEM PYOKO_POSIX_FILE_SOURCES src/platform/whole_file.cpp)
set_target_properties(pyoko_posix_files PROPERTIES SOURCES "${PYOKO_POSIX_FILE_SOURCES}")
add_library(pyoko_platform_sdl STATIC ${PYOKO_SDL_SOURCES} ${PYOKO_WEB_SOURCES})
target_include_directories(pyoko_platform_sdl PUBLIC src)
target_link_libraries(pyoko_platform_sdl PUBLIC
  pyoko_asset_path pyoko_posix_files ${PYOKO_SDL2} ${PYOKO_SDL2_IMAGE} ${PYOKO_SDL2_MIXER} ${PYOKO_SDL2_TTF})

# What the page loads into the game's working folder: the images, the sounds
# and the face.
file(GLOB PYOKO_ASSETS CONFIGURE_DEPENDS assets/*.png assets/*.bmp assets/*.mp3)
set(PYOKO_PAGE_DATA "${CMAKE_BINARY_DIR}/page-data")
add_custom_target(pyoko_page_data
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${PYOKO_PAGE_DATA}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PYOKO_PAGE_DATA}
  COMMAND ${CMAKE_COMMAND} -E copy ${PYOKO_ASSETS} ${PYOKO_WEB_FONT} ${PYOKO_PAGE_DATA}
  COMMENT "Gathering the page's data")

add_executable(pyoko src/app/web_main.cpp src/app/page_recording.cpp)
target_compile_definitions(pyoko PRIVATE PYOKO_VERSION="${PROJECT_VERSION}")
add_dependencies(pyoko pyoko_page_data)
target_link_libraries(pyoko PRIVATE pyoko_editor pyoko_game pyoko_platform_sdl)
set_target_properties(pyoko PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${PYOKO_PAGE_DIR}
  LINK_DEPENDS "${PYOKO_ASSETS};${PYOKO_WEB_FONT};${PROJECT_SOURCE_DIR}/web/asyncify-add.txt;${PROJECT_SOURCE_DIR}/web/asyncify-remove.txt")
target_link_options(pyoko PRIVATE
  # The 50 ms and 5 s waits hand the page back to the browser meanwhile.
  -sASYNCIFY
  # Asyncify makes resumable every function that might be on the stack during
  # a wait. Taken as able to wait, any call through a pointer would make
  # nearly all of SDL, FreeType and the C++ library resumable (0.3 MB of the
  # page); few calls through pointers are on a wait's way, so calls through
  # pointers are taken as never waiting,
  -sASYNCIFY_IGNORE_INDIRECT=1
  # but in the functions web/asyncify-add.txt names, whose calls through
  # pointers lead to a wait (waits through direct calls are found anyway):
  # the main loop's entry from the page (dynCall_v, which the page calls again
  # to resume) and SDL's present, which calls the renderer's, which calls the
  # video driver's swap or window update, which yields to the browser. Names
  # that this build inlines are listed for a build that does not, and draw a
  # "non-existing function name" warning.
  -sASYNCIFY_ADD=@${PROJECT_SOURCE_DIR}/web/asyncify-add.txt
  # Direct calls that never wait in a page, which has one thread: SDL's spin
  # lock, never contended, and the audio threads' bodies, never started (the
  # browser calls the audio back).
  -sASYNCIFY_REMOVE=@${PROJECT_SOURCE_DIR}/web/asyncify-remove.txt
  # The smallest output the linker makes.
  -Oz
  -sALLOW_MEMORY_GROWTH=1
  -sENVIRONMENT=web
  # What SDL's audio calls in the page: among others the helper that resumes
  # the page's sound at the first key press. A file, as the names hold "$".
  -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${PROJECT_SOURCE_DIR}/web/library-functions.txt
  "--preload-file=${PYOKO_PAGE_DATA}@/")
# Emscripten shrinks its glue further only with a Closure Compiler newer
# than Debian's (2013); Debian's terser does what is safe without one.
find_program(PYOKO_TERSER terser)
if(NOT PYOKO_TERSER)
  message(FATAL_ERROR "the page's script is shrunk with terser (Debian's terser)")
endif()
add_custom_command(TARGET pyoko POST_BUILD
  COMMAND ${CMAKE_COMMAND} -DTERSER=${PYOKO_TERSER} -DSCRIPT=${PYOKO_PAGE_DIR}/pyoko.js
    -P ${PROJECT_SOURCE_DIR}/web/minify_script.cmake
  VERBATIM)

# Around the game: the page itself, the web app manifest and its icons, with
# which a phone adds the game to its home screen, and the face's licence;
# then the service worker that keeps for offline play what the game needs,
# remade whenever one of those files changes.
file(GLOB PYOKO_WEB_ICONS CONFIGURE_DEPENDS ${PYOKO_WEB_ICONS_DIR}/*.png)
set(PYOKO_PAGE_KEPT pyoko.js pyoko.wasm pyoko.data)
set(PYOKO_PAGE_COPIES "")
function(pyoko_page_copy source name)
  add_custom_command(OUTPUT ${PYOKO_PAGE_DIR}/${name}
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${PYOKO_PAGE_DIR}/${name}
    DEPENDS ${source} VERBATIM)
  set(PYOKO_PAGE_COPIES ${PYOKO_PAGE_COPIES} ${PYOKO_PAGE_DIR}/${name} PARENT_SCOPE)
endfunction()
foreach(source ${PROJECT_SOURCE_DIR}/web/index.html ${PROJECT_SOURCE_DIR}/web/manifest.webmanifest
    ${PYOKO_WEB_ICONS})
  get_filename_component(name ${source} NAME)
  pyoko_page_copy(${source} ${name})
  list(APPEND PYOKO_PAGE_KEPT ${name})
endforeach()
pyoko_page_copy(${PYOKO_WEB_FONT_LICENSE} FONT-LICENSE.txt)
# pyoko-solve as a web worker module, which web/solver-worker.js runs beside
# the game: the same solver on the headless backend, in a heap of at most
# 256 MiB that the seam's web backend keeps it within (--max-memory). The
# page fetches it only when a search is asked for. Its command line is read
# by Debian's CLI11, whose headers alone are taken from the machine; scripts
# are read without their stage files' checksums, which only the desktop's
# programs write.
if(NOT EXISTS /usr/include/CLI/CLI.hpp)
  message(FATAL_ERROR "the solver's worker needs CLI11's headers (Debian's libcli11-dev)")
endif()
set(PYOKO_WEB_CLI11 "${CMAKE_BINARY_DIR}/cli11")
file(MAKE_DIRECTORY ${PYOKO_WEB_CLI11})
file(CREATE_LINK /usr/include/CLI ${PYOKO_WEB_CLI11}/CLI SYMBOLIC)
# The game reads the ghost's script the page hands it.
target_link_libraries(pyoko PRIVATE pyoko_script)
file(GLOB PYOKO_HEADLESS_SOURCES CONFIGURE_DEPENDS src/platform/headless/*.cpp)
# A worker starts no child process: the headless clear check gives way.
list(REMOVE_ITEM PYOKO_HEADLESS_SOURCES ${PROJECT_SOURCE_DIR}/src/platform/headless/solver.cpp)
add_executable(pyoko-solve tools/solve/main.cpp
  tools/solve/solver.cpp tools/solve/search_state.cpp tools/solve/map_sets.cpp tools/solve/heap_release.cpp
  tools/solve/state_tables.cpp tools/solve/replay.cpp tools/solve/lower_bound.cpp
  tools/solve/report.cpp tools/sim/program_start.cpp src/platform/web/worker/no_solver.cpp
  src/platform/whole_file.cpp ${PYOKO_HEADLESS_SOURCES})
target_include_directories(pyoko-solve PRIVATE tools src)
target_include_directories(pyoko-solve SYSTEM PRIVATE ${PYOKO_WEB_CLI11})
target_compile_definitions(pyoko-solve PRIVATE PYOKO_VERSION="${PROJECT_VERSION}")
# The command line's faults are exceptions, caught as on the desktop.
target_compile_options(pyoko-solve PRIVATE -fwasm-exceptions)
target_link_libraries(pyoko-solve PRIVATE pyoko_game pyoko_script pyoko_asset_path pyoko_posix_files)
set_target_properties(pyoko-solve PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${PYOKO_PAGE_DIR})
target_link_options(pyoko-solve PRIVATE
  -fwasm-exceptions
  -Os
  -sENVIRONMENT=worker
  -sMODULARIZE=1
  -sEXPORT_NAME=createPyokoSolve
  -sINVOKE_RUN=0
  -sEXIT_RUNTIME=1
  -sEXPORTED_RUNTIME_METHODS=callMain
  -sALLOW_MEMORY_GROWTH=1
  -sMAXIMUM_MEMORY=256MB)
pyoko_page_copy(${PROJECT_SOURCE_DIR}/web/solver-worker.js solver-worker.js)
list(APPEND PYOKO_PAGE_KEPT pyoko-solve.js pyoko-solve.wasm solver-worker.js)
# A target among the service worker's DEPENDS: it is made again after the solver.
list(APPEND PYOKO_PAGE_COPIES pyoko-solve)
list(JOIN PYOKO_PAGE_KEPT "," PYOKO_PAGE_KEPT_LIST)
add_custom_command(OUTPUT ${PYOKO_PAGE_DIR}/service-worker.js
  COMMAND ${CMAKE_COMMAND} -DPAGE=${PYOKO_PAGE_DIR} -DFILES=${PYOKO_PAGE_KEPT_LIST}
    -DTEMPLATE=${PROJECT_SOURCE_DIR}/web/service-worker.js -P ${PROJECT_SOURCE_DIR}/web/service_worker.cmake
  DEPENDS pyoko ${PYOKO_PAGE_COPIES} ${PROJECT_SOURCE_DIR}/web/service-worker.js
    ${PROJECT_SOURCE_DIR}/web/service_worker.cmake
  VERBATIM)
add_custom_target(pyoko_page ALL DEPENDS ${PYOKO_PAGE_DIR}/service-worker.js)

