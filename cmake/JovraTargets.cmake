# The application's libraries. Sources are picked up per folder, so a new file
# needs no edit here; a folder's own subfolders (views/) belong to other targets.

set(JOVRA_CORE_DIRS app tracking link ui/style flight scoring flightbar review account)
# dispatch, settings, the URL rules and the escaping of outside text use only the C++
# library, POSIX and nlohmann-json, and every core component uses them: they form
# jovra_sys, the floor of the core.
set(JOVRA_SYS_DIRS sys/dispatch sys/settings sys/net sys/text)
set(JOVRA_PLATFORM_DIRS camera vision secrets http hotkeys updater mapdata qt)
set(JOVRA_VIEW_DIRS app/views flightbar/views review/views account/views)

find_package(nlohmann_json 3.11 REQUIRED)
find_package(ICU 72 REQUIRED COMPONENTS uc i18n)
# Stored flights are read with simdjson's On-Demand API (Debian 12 ships 3.0.1).
find_package(simdjson 3.0 REQUIRED)
find_package(Threads REQUIRED)

function(jovra_glob out)
  set(files)
  foreach(dir IN LISTS ARGN)
    file(GLOB found CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/${dir}/*.cpp")
    list(APPEND files ${found})
  endforeach()
  list(FILTER files EXCLUDE REGEX "/app/views/main\\.cpp$")
  set(${out} ${files} PARENT_SCOPE)
endfunction()

# --- sys: queues, timers, uptime, settings file --------------------------------
jovra_glob(JOVRA_SYS_SOURCES ${JOVRA_SYS_DIRS})
add_library(jovra_sys STATIC ${JOVRA_SYS_SOURCES} ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
target_include_directories(jovra_sys PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(jovra_sys PUBLIC nlohmann_json::nlohmann_json Threads::Threads)

# --- core: models, rules, codecs; no Qt and no I/O libraries -----------------
jovra_glob(JOVRA_CORE_SOURCES ${JOVRA_CORE_DIRS})
add_library(jovra_core STATIC ${JOVRA_CORE_SOURCES} ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
target_include_directories(jovra_core PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(jovra_core PUBLIC jovra_sys nlohmann_json::nlohmann_json ICU::uc ICU::i18n Threads::Threads)
target_link_libraries(jovra_core PRIVATE simdjson::simdjson)
target_compile_definitions(jovra_core PUBLIC JOVRA_VERSION="${PROJECT_VERSION}")

if(JOVRA_CORE_ONLY)
  return()
endif()

# --- platform adapters --------------------------------------------------------
find_package(PkgConfig REQUIRED)
pkg_check_modules(GST REQUIRED IMPORTED_TARGET gstreamer-1.0 gstreamer-app-1.0 gstreamer-video-1.0)
pkg_check_modules(LIBSECRET REQUIRED IMPORTED_TARGET libsecret-1)
pkg_check_modules(GIO REQUIRED IMPORTED_TARGET gio-2.0)
pkg_check_modules(NETCDF REQUIRED IMPORTED_TARGET netcdf)
find_package(CURL REQUIRED)
find_package(X11 REQUIRED)
find_package(dlib REQUIRED)
find_package(Qt6 REQUIRED COMPONENTS Core Gui Widgets Network)

set(dirs)
foreach(d IN LISTS JOVRA_PLATFORM_DIRS)
  list(APPEND dirs platform/${d})
endforeach()
jovra_glob(JOVRA_PLATFORM_SOURCES ${dirs})
# dlib's detector and predictor are header templates compiled here; they run per frame.
set_source_files_properties(${PROJECT_SOURCE_DIR}/platform/vision/DlibFaceRegions.cpp
  ${PROJECT_SOURCE_DIR}/platform/vision/FaceCrop.cpp PROPERTIES COMPILE_OPTIONS "-O3")
add_library(jovra_platform STATIC ${JOVRA_PLATFORM_SOURCES} ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
set_target_properties(jovra_platform PROPERTIES AUTOMOC ON)
target_link_libraries(jovra_platform PUBLIC jovra_core
  PkgConfig::GST PkgConfig::LIBSECRET PkgConfig::GIO PkgConfig::NETCDF CURL::libcurl X11::X11 dlib::dlib
  Qt6::Core Qt6::Gui Qt6::Widgets Qt6::Network ${CMAKE_DL_LIBS})

# --- views --------------------------------------------------------------------
jovra_glob(JOVRA_VIEW_SOURCES ${JOVRA_VIEW_DIRS})
# Gallery states (views in named states, for looking at them without a camera or a
# simulator) are a tool's, not the application's: their flights come from the tests'
# flight script.
set(JOVRA_GALLERY_SOURCES ${JOVRA_VIEW_SOURCES})
list(FILTER JOVRA_GALLERY_SOURCES INCLUDE REGEX "/[A-Za-z]*Gallery[A-Za-z]*\\.cpp$")
list(FILTER JOVRA_VIEW_SOURCES EXCLUDE REGEX "/[A-Za-z]*Gallery[A-Za-z]*\\.cpp$")
add_library(jovra_ui STATIC ${JOVRA_VIEW_SOURCES} ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
set_target_properties(jovra_ui PROPERTIES AUTOMOC ON)
target_link_libraries(jovra_ui PUBLIC jovra_platform Qt6::Widgets)
add_library(jovra_gallery STATIC ${JOVRA_GALLERY_SOURCES} ${PROJECT_SOURCE_DIR}/tests/flight/FlightScript.cpp)
set_target_properties(jovra_gallery PROPERTIES AUTOMOC ON)
target_link_libraries(jovra_gallery PUBLIC jovra_ui)

# --- the application ----------------------------------------------------------
add_executable(jovra-desktop ${PROJECT_SOURCE_DIR}/app/views/main.cpp)
target_link_libraries(jovra-desktop PRIVATE jovra_ui)
