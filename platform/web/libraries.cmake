# The libraries of the browser version, built by tools/web.sh into
# build-web/deps/prefix (found through CMAKE_FIND_ROOT_PATH).  SDL2 built
# statically names its target SDL2::SDL2-static, and SDL2_ttf installs no
# pkg-config file: both get the names the native build uses.
if(NOT TARGET SDL2::SDL2 AND TARGET SDL2::SDL2-static)
  add_library(SDL2::SDL2 ALIAS SDL2::SDL2-static)
endif()
find_library(VEMRA_SDL2_TTF_LIBRARY SDL2_ttf REQUIRED)
find_library(VEMRA_FREETYPE_LIBRARY freetype REQUIRED)
find_path(VEMRA_SDL2_TTF_INCLUDE SDL_ttf.h PATH_SUFFIXES SDL2 REQUIRED)
add_library(PkgConfig::SDL2_TTF INTERFACE IMPORTED)
target_link_libraries(PkgConfig::SDL2_TTF INTERFACE ${VEMRA_SDL2_TTF_LIBRARY} ${VEMRA_FREETYPE_LIBRARY} ZLIB::ZLIB)
target_include_directories(PkgConfig::SDL2_TTF INTERFACE ${VEMRA_SDL2_TTF_INCLUDE})
