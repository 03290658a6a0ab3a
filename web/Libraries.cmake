# The libraries the game links, for the browser: SDL2, Bullet and voro++ built from their
# Debian sources by web/deps into SMITHEREENS_WEB_PREFIX; glm, nlohmann-json and stb are
# Debian's own headers, reached through links in that prefix (never through /usr/include,
# whose C library is not the browser's). What only the desktop uses (EGL, libepoxy, ALSA)
# stands as empty targets.
set(SMITHEREENS_WEB_PREFIX "" CACHE PATH "Where web/deps installed the browser's libraries")
if(NOT EXISTS "${SMITHEREENS_WEB_PREFIX}/lib/libSDL2.a")
    message(FATAL_ERROR "no browser libraries in \"${SMITHEREENS_WEB_PREFIX}\": build with web/build")
endif()
set(web_include "${SMITHEREENS_WEB_PREFIX}/include")
set(web_lib "${SMITHEREENS_WEB_PREFIX}/lib")

# The game's errors are exceptions: the browser build must catch them as the desktop does.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
# The browser's C++ library keeps coroutines under their old names (web/compat); the compiler
# reaches them there and would say so at every coroutine.
include_directories(SYSTEM ${CMAKE_SOURCE_DIR}/web/compat)
add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Wno-deprecated-experimental-coroutine>)

function(web_library name)
    cmake_parse_arguments(ARG "" "" "INCLUDES;LIBS" ${ARGN})
    add_library(${name} INTERFACE IMPORTED)
    if(ARG_INCLUDES)
        set_target_properties(${name} PROPERTIES INTERFACE_SYSTEM_INCLUDE_DIRECTORIES "${ARG_INCLUDES}"
            INTERFACE_INCLUDE_DIRECTORIES "${ARG_INCLUDES}")
    endif()
    if(ARG_LIBS)
        set_target_properties(${name} PROPERTIES INTERFACE_LINK_LIBRARIES "${ARG_LIBS}")
    endif()
endfunction()

web_library(glm::glm INCLUDES "${web_include}/headers")
web_library(nlohmann_json::nlohmann_json INCLUDES "${web_include}/headers")
web_library(PkgConfig::STB INCLUDES "${web_include}/headers/stb")
web_library(SDL2::SDL2 INCLUDES "${web_include};${web_include}/SDL2" LIBS "${web_lib}/libSDL2.a")
web_library(PkgConfig::EPOXY)
web_library(PkgConfig::EGL)
web_library(PkgConfig::ALSA)
web_library(Threads::Threads)

set(BULLET_INCLUDE_DIRS "${web_include}/bullet")
set(BULLET_LIBRARIES "${web_lib}/libBulletDynamics.a;${web_lib}/libBulletCollision.a;${web_lib}/libLinearMath.a")
set(VORO_INCLUDE_DIR "${web_include}/voro++" CACHE PATH "")
set(VORO_LIBRARY "${web_lib}/libvoro++.a" CACHE FILEPATH "")
