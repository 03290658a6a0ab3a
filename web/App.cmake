# The game as a page: the browser's main loop, WebGL 2, the level data packaged beside the
# game (with the interface's font and the committed scripts), the page around the canvas.
target_sources(app_lib PRIVATE ${CMAKE_SOURCE_DIR}/app/BrowserRun.cpp)
# The packaged data sits at /data in the browser's file system.
set_property(TARGET app_lib PROPERTY COMPILE_DEFINITIONS SMITHEREENS_DATA_DIR="/data"
    SMITHEREENS_INSTALLED_DATA_DIR="${SMITHEREENS_INSTALLED_DATA_DIR}")

set(web_font /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf)
set_target_properties(smithereens PROPERTIES SUFFIX ".html")
target_link_options(smithereens PRIVATE
    -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
    -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=134217728 -sMAXIMUM_MEMORY=2147483648
    # SDL's sound reaches for emscripten's helper that resumes it at the first tap or key
    # (a file: CMake cannot pass a $ through untouched)
    -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_SOURCE_DIR}/web/sdl-helpers.json
    -sENVIRONMENT=web -sFORCE_FILESYSTEM=1 -lidbfs.js -sMINIFY_HTML=0 # (its minifier is not in Debian)
    "SHELL:--shell-file ${CMAKE_SOURCE_DIR}/web/shell.html"
    # (SHELL: keeps CMake from folding the repeated flag into one)
    "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/data@/data"
    "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/bench/demolition-scripts@/bench/demolition-scripts"
    "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/web/scripts@/web/scripts"
    "SHELL:--preload-file ${web_font}@${web_font}")
set_property(TARGET smithereens APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/web/shell.html)
file(GLOB_RECURSE web_packaged CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/*
    ${CMAKE_SOURCE_DIR}/bench/demolition-scripts/* ${CMAKE_SOURCE_DIR}/web/scripts/*)
set_property(TARGET smithereens APPEND PROPERTY LINK_DEPENDS ${web_packaged})
