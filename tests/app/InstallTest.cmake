# The game installed into a fresh prefix (with a space in its name) and started from another
# folder: binary, level data, menu entry and icons in their places, and a headless run that
# reads the installed data without --data.
#   cmake -DBUILD_DIR=... -DWORK_DIR=... -P InstallTest.cmake

set(prefix "${WORK_DIR}/installed game")
set(elsewhere "${WORK_DIR}/elsewhere")
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${elsewhere}")

execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${prefix}"
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "cmake --install failed (${status}):\n${out}")
endif()

foreach(file bin/smithereens share/smithereens/data/scenes/Main.json
        share/applications/smithereens.desktop share/icons/hicolor/48x48/apps/smithereens.png
        share/icons/hicolor/128x128/apps/smithereens.png
        share/icons/hicolor/256x256/apps/smithereens.png)
    if(NOT EXISTS "${prefix}/${file}")
        message(FATAL_ERROR "not installed: ${file}")
    endif()
endforeach()

file(READ "${prefix}/share/applications/smithereens.desktop" entry)
foreach(line "[Desktop Entry]" "Exec=smithereens" "Icon=smithereens" "Categories=Game;ActionGame;")
    string(FIND "${entry}" "${line}" at)
    if(at LESS 0)
        message(FATAL_ERROR "the menu entry has no ${line}:\n${entry}")
    endif()
endforeach()

file(READ "${prefix}/share/icons/hicolor/256x256/apps/smithereens.png" signature LIMIT 8 HEX)
if(NOT signature STREQUAL "89504e470d0a1a0a")
    message(FATAL_ERROR "the icon is not a PNG (it begins ${signature})")
endif()

execute_process(COMMAND "${prefix}/bin/smithereens" --headless --seconds 1 --no-render
        --report "${elsewhere}/report.json"
    WORKING_DIRECTORY "${elsewhere}" RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "the installed game did not run (${status}):\n${out}")
endif()
file(READ "${elsewhere}/report.json" report)
string(JSON data GET "${report}" dataDir)
string(JSON frames GET "${report}" frames)
file(REAL_PATH "${prefix}/share/smithereens/data" installed)
file(REAL_PATH "${data}" used)
if(NOT used STREQUAL installed)
    message(FATAL_ERROR "the installed game read ${data}, not ${installed}")
endif()
if(NOT frames EQUAL 60)
    message(FATAL_ERROR "the installed game ran ${frames} frames, not 60")
endif()
file(REMOVE_RECURSE "${WORK_DIR}")
