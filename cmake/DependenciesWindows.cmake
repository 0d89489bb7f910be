# The Windows build's libraries: the static archives that scripts/build-windows-deps.sh
# cross-builds from Debian's source packages (the prefix comes in CMAKE_PREFIX_PATH), under the
# target names the Linux build gets from pkg-config, and our own module for BOINC's calls.
find_package(SDL2 CONFIG REQUIRED)
find_package(SDL2_ttf CONFIG REQUIRED)
find_package(LibXml2 CONFIG REQUIRED)
find_library(ORV_GLEW_LIBRARY NAMES glew32 REQUIRED)
find_path(ORV_GLEW_INCLUDE_DIR GL/glew.h REQUIRED)
find_package(Threads REQUIRED)

add_library(PkgConfig::SDL2 INTERFACE IMPORTED)
# SDL's main wraps ours in WinMain (the GUI subsystem's entry point).
target_link_libraries(PkgConfig::SDL2 INTERFACE SDL2::SDL2main SDL2::SDL2-static)
add_library(PkgConfig::SDL2_TTF INTERFACE IMPORTED)
target_link_libraries(PkgConfig::SDL2_TTF INTERFACE SDL2_ttf::SDL2_ttf-static)
add_library(PkgConfig::GLEW INTERFACE IMPORTED)
target_include_directories(PkgConfig::GLEW INTERFACE ${ORV_GLEW_INCLUDE_DIR})
target_compile_definitions(PkgConfig::GLEW INTERFACE GLEW_STATIC GLEW_NO_GLU)
target_link_libraries(PkgConfig::GLEW INTERFACE ${ORV_GLEW_LIBRARY} opengl32)
add_library(PkgConfig::LIBXML2 INTERFACE IMPORTED)
target_compile_definitions(PkgConfig::LIBXML2 INTERFACE LIBXML_STATIC)
target_link_libraries(PkgConfig::LIBXML2 INTERFACE LibXml2::LibXml2)
add_library(OpenGL::GL INTERFACE IMPORTED)
target_link_libraries(OpenGL::GL INTERFACE opengl32)

# glm is headers only and the same for every target: the build machine's (Debian's libglm-dev)
# are copied into the build tree, so that no other header of the build machine is on the path.
find_path(ORV_HOST_GLM_DIR glm/glm.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH NO_DEFAULT_PATH REQUIRED)
file(COPY ${ORV_HOST_GLM_DIR}/glm DESTINATION ${CMAKE_BINARY_DIR}/glm-include)
add_library(glm::glm INTERFACE IMPORTED)
target_include_directories(glm::glm SYSTEM INTERFACE ${CMAKE_BINARY_DIR}/glm-include)

# BOINC's calls: one Windows-only module of ours, with headers under BOINC's names.
add_library(orv_boinc_windows STATIC ${CMAKE_SOURCE_DIR}/src/framework/windows/BOINCWindows.cpp
  ${CMAKE_SOURCE_DIR}/src/framework/windows/StatusMapping.cpp)
target_include_directories(orv_boinc_windows PUBLIC ${CMAKE_SOURCE_DIR}/src/framework/windows)
target_compile_options(orv_boinc_windows PRIVATE -Wall -Wextra)
add_library(Boinc::app ALIAS orv_boinc_windows)
set(BOINC_INCLUDE_DIR ${CMAKE_SOURCE_DIR}/src/framework/windows)

# Both use POSIX names that MinGW-w64 offers only when asked (localtime_r, M_PI).
add_compile_definitions(_POSIX_C_SOURCE=200809L _USE_MATH_DEFINES)

# The oldest Windows the programs run on: 7 SP1 (6.1). The headers offer nothing newer, and the
# PE header says so (the loader refuses a program whose header asks for a newer Windows).
set(ORV_WINDOWS_MINIMUM 0x0601)
add_compile_definitions(_WIN32_WINNT=${ORV_WINDOWS_MINIMUM} WINVER=${ORV_WINDOWS_MINIMUM})
add_link_options(-Wl,--major-os-version=6,--minor-os-version=1,--major-subsystem-version=6,--minor-subsystem-version=1)
