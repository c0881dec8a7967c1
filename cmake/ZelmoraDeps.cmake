# Third-party libraries. Natively they come from Debian's -dev packages; the
# Windows build takes GoogleTest from Debian's packaged sources and the rest
# from the cache that scripts/setup.sh fills (see deps.cmake there).

# Where scripts/setup.sh keeps its builds: the same script answers for both, so
# the location rules (ZELMORA_DEPS_CACHE, XDG_CACHE_HOME, HOME) live in one place.
# It is asked on every configure rather than cached, so a changed environment is
# followed; drop the cache entry that older trees stored under this name.
unset(ZM_DEPS_CACHE CACHE)
execute_process(
  COMMAND sh "${CMAKE_CURRENT_LIST_DIR}/../scripts/deps-cache.sh"
  OUTPUT_VARIABLE ZM_DEPS_CACHE
  OUTPUT_STRIP_TRAILING_WHITESPACE
  RESULT_VARIABLE zm_deps_cache_result)
if(ZM_WINDOWS AND NOT zm_deps_cache_result EQUAL 0)
  message(FATAL_ERROR "scripts/deps-cache.sh could not name the folder of the third-party builds")
endif()

# What set-up recorded: the Windows builds' prefixes, and the folder of the
# main window's icons, which every build's tests read.
if(EXISTS ${ZM_DEPS_CACHE}/deps.cmake)
  include(${ZM_DEPS_CACHE}/deps.cmake)
endif()

# The application's libraries; the engine-only builds (sanitizers, fuzzing)
# need none of them.
if(NOT ZM_ENGINE_ONLY)
  # JSON: header-only. The cross build must never see /usr/include as a whole,
  # so the nlohmann folder alone is copied into the build tree.
  add_library(zm_json INTERFACE)
  if(ZM_WINDOWS)
    file(COPY /usr/include/nlohmann DESTINATION ${CMAKE_BINARY_DIR}/deps/include)
    target_include_directories(zm_json SYSTEM INTERFACE ${CMAKE_BINARY_DIR}/deps/include)
  else()
    find_package(nlohmann_json 3 REQUIRED)
    target_link_libraries(zm_json INTERFACE nlohmann_json::nlohmann_json)
  endif()

  # libwebp (still pictures and the animation encoder).
  add_library(zm_webp INTERFACE)
  if(ZM_WINDOWS)
    if(NOT ZM_WIN_LIBWEBP_PREFIX OR NOT EXISTS ${ZM_WIN_LIBWEBP_PREFIX}/lib/libwebp.a)
      message(FATAL_ERROR "libwebp for Windows is missing from '${ZM_DEPS_CACHE}': run scripts/setup.sh first")
    endif()
    target_include_directories(zm_webp SYSTEM INTERFACE ${ZM_WIN_LIBWEBP_PREFIX}/include)
    target_link_libraries(zm_webp INTERFACE
      ${ZM_WIN_LIBWEBP_PREFIX}/lib/libwebpmux.a
      ${ZM_WIN_LIBWEBP_PREFIX}/lib/libwebpdemux.a
      ${ZM_WIN_LIBWEBP_PREFIX}/lib/libwebp.a)
  else()
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(ZM_LIBWEBP REQUIRED IMPORTED_TARGET libwebp libwebpmux libwebpdemux)
    target_link_libraries(zm_webp INTERFACE PkgConfig::ZM_LIBWEBP)
  endif()

  # FFmpeg (the codec component only; nothing else may see its headers). On
  # Windows a static build with Media Foundation's H.264 encoder, which loads
  # mfplat.dll itself at run time; natively Debian's, with x264.
  add_library(zm_ffmpeg INTERFACE)
  if(ZM_WINDOWS)
    if(NOT ZM_WIN_FFMPEG_PREFIX OR NOT EXISTS ${ZM_WIN_FFMPEG_PREFIX}/lib/libavcodec.a)
      message(FATAL_ERROR "FFmpeg for Windows is missing from '${ZM_DEPS_CACHE}': run scripts/setup.sh first")
    endif()
    target_include_directories(zm_ffmpeg SYSTEM INTERFACE ${ZM_WIN_FFMPEG_PREFIX}/include)
    target_link_libraries(zm_ffmpeg INTERFACE
      ${ZM_WIN_FFMPEG_PREFIX}/lib/libavformat.a
      ${ZM_WIN_FFMPEG_PREFIX}/lib/libavcodec.a
      ${ZM_WIN_FFMPEG_PREFIX}/lib/libswscale.a
      ${ZM_WIN_FFMPEG_PREFIX}/lib/libswresample.a
      ${ZM_WIN_FFMPEG_PREFIX}/lib/libavutil.a
      # What FFmpeg's own pkg-config files name for this build (mfuuid and
      # strmiids are static GUID libraries, not DLLs).
      mfuuid strmiids ole32 user32 bcrypt)
  else()
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(ZM_LIBAV REQUIRED IMPORTED_TARGET libavformat libavcodec libswscale libavutil)
    target_link_libraries(zm_ffmpeg INTERFACE PkgConfig::ZM_LIBAV)
  endif()
endif()

# Tests and benchmarks.
if(ZM_BUILD_TESTS)
  if(ZM_WINDOWS)
    set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  else()
    find_package(GTest REQUIRED)
    include(GoogleTest)
  endif()
endif()
if(ZM_BUILD_BENCH AND NOT ZM_WINDOWS)
  find_package(benchmark REQUIRED)
endif()
