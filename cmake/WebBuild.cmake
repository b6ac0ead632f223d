# The browser version, configured with emcmake (scripts/web.sh does it): the portable libraries,
# the web platform (platform/web/) and the page, without SDL, OpenGL, FFmpeg, the tools, tests and
# benchmarks. libopenmpt and FreeType come from QUORVINAL_WEB_DEPS, the folder
# scripts/web-thirdparty.sh built them into; Highway from Debian's headers, with the one WASM
# target chosen at compile time (no libhwy to link).
set(QUORVINAL_WEB_DEPS "" CACHE PATH "libopenmpt and FreeType built for wasm (scripts/web-thirdparty.sh)")
foreach(lib libopenmpt.a libfreetype.a)
  if(NOT EXISTS ${QUORVINAL_WEB_DEPS}/lib/${lib})
    message(FATAL_ERROR "${lib} for wasm is not in QUORVINAL_WEB_DEPS (${QUORVINAL_WEB_DEPS}/lib): "
                        "scripts/web-thirdparty.sh builds it and prints the folder")
  endif()
endforeach()

# Every object is built for shared memory (the tracing threads and the music's worker) and
# for wasm's 128-bit vector lanes.
add_compile_options(-pthread -msimd128)
add_link_options(-pthread)

add_library(PkgConfig::OPENMPT INTERFACE IMPORTED)
target_include_directories(PkgConfig::OPENMPT SYSTEM INTERFACE ${QUORVINAL_WEB_DEPS}/include)
target_link_libraries(PkgConfig::OPENMPT INTERFACE ${QUORVINAL_WEB_DEPS}/lib/libopenmpt.a)
add_library(Freetype::Freetype INTERFACE IMPORTED)
target_include_directories(Freetype::Freetype SYSTEM INTERFACE ${QUORVINAL_WEB_DEPS}/include/freetype2)
target_link_libraries(Freetype::Freetype INTERFACE ${QUORVINAL_WEB_DEPS}/lib/libfreetype.a)
# No fontconfig in the browser: display/FontFinder picks among the fonts packed into the page.
add_library(Fontconfig::Fontconfig INTERFACE IMPORTED)
# Highway's headers only, through a folder that holds nothing but a link to them, so that no
# other host header can be found before emscripten's own.
set(hwy_headers ${CMAKE_BINARY_DIR}/hwy-headers)
file(MAKE_DIRECTORY ${hwy_headers})
file(CREATE_LINK /usr/include/hwy ${hwy_headers}/hwy SYMBOLIC)
add_library(hwy::hwy INTERFACE IMPORTED)
target_include_directories(hwy::hwy SYSTEM INTERFACE ${hwy_headers})

# capture for the page: the screenshot writer demo/ViewerControls holds, without FFmpeg and
# libpng; the page keeps its pictures through platform/web's WebPictureSaver.
add_library(capture STATIC ${CMAKE_SOURCE_DIR}/capture/ScreenshotWriter.cpp)
target_include_directories(capture PUBLIC ${CMAKE_SOURCE_DIR})

include_directories(${CMAKE_SOURCE_DIR})
list(APPEND CMAKE_MODULE_PATH ${CMAKE_SOURCE_DIR}/cmake)
include(QuorvinalLibrary)

add_subdirectory(core)
add_subdirectory(geometry)
add_subdirectory(display)
add_subdirectory(assets)
add_subdirectory(camera)
add_subdirectory(raytracer)
add_subdirectory(scenes)
add_subdirectory(music)
add_subdirectory(demo)
add_subdirectory(app)
add_subdirectory(platform/web) # the browser platform, the web executable and the page
