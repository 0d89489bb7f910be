# Every library comes from a Debian package; scripts/bootstrap.sh installs them.
if(WIN32)
  include(DependenciesWindows)
  return()
endif()
find_package(PkgConfig REQUIRED)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(SDL2_TTF REQUIRED IMPORTED_TARGET SDL2_ttf)
pkg_check_modules(GLEW REQUIRED IMPORTED_TARGET glew)
pkg_check_modules(LIBXML2 REQUIRED IMPORTED_TARGET libxml-2.0)
# The window's visibility on X (SDL does not report full occlusion).
if(NOT WIN32)
  pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11)
endif()
# The Linux package links these four statically (static archives built by
# scripts/package-linux-deps.sh): their whole static link lines replace the shared ones.
option(ORV_STATIC_DEPENDENCIES "Link SDL2, SDL2_ttf, GLEW and libxml2 statically" OFF)
if(ORV_STATIC_DEPENDENCIES)
  foreach(_dep SDL2 SDL2_TTF GLEW LIBXML2)
    set_property(TARGET PkgConfig::${_dep} PROPERTY INTERFACE_LINK_LIBRARIES ${${_dep}_STATIC_LDFLAGS})
    set_property(TARGET PkgConfig::${_dep} PROPERTY INTERFACE_LINK_OPTIONS "")
  endforeach()
endif()
set(OpenGL_GL_PREFERENCE GLVND)
find_package(OpenGL REQUIRED)
find_package(glm REQUIRED)

# The BOINC application libraries ship no pkg-config or CMake files.
find_path(BOINC_INCLUDE_DIR boinc_api.h PATH_SUFFIXES boinc REQUIRED)
# Debian's static archives hold empty objects: link the shared libraries.
find_library(BOINC_API_LIBRARY NAMES boinc_api REQUIRED)
find_library(BOINC_GRAPHICS2_LIBRARY NAMES boinc_graphics2 REQUIRED)
find_library(BOINC_LIBRARY NAMES boinc REQUIRED)
find_package(Threads REQUIRED)
add_library(Boinc::app INTERFACE IMPORTED)
target_include_directories(Boinc::app INTERFACE ${BOINC_INCLUDE_DIR})
target_link_libraries(Boinc::app INTERFACE
  ${BOINC_GRAPHICS2_LIBRARY} ${BOINC_API_LIBRARY} ${BOINC_LIBRARY} Threads::Threads)
