# The page is built with esbuild into <build>/web and embedded as the asset table.
# The Node set-up provided (build/node) comes before the system's.
find_program(NODE node HINTS ${PROJECT_SOURCE_DIR}/build/node/bin REQUIRED)
file(GLOB_RECURSE TV_WEB_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/web/*)
set(TV_PAGE_DIR ${CMAKE_BINARY_DIR}/web)
set(TV_GEN_DIR ${CMAKE_BINARY_DIR}/gen)
add_custom_command(
  OUTPUT ${TV_GEN_DIR}/assets.bin ${TV_GEN_DIR}/assets.S ${TV_GEN_DIR}/asset_table.cpp
  COMMAND ${NODE} ${PROJECT_SOURCE_DIR}/tools/build-web.mjs --out ${TV_PAGE_DIR}
  COMMAND ${NODE} ${PROJECT_SOURCE_DIR}/tools/embed-assets.mjs ${TV_PAGE_DIR} ${TV_GEN_DIR}
  DEPENDS ${TV_WEB_SOURCES} ${PROJECT_SOURCE_DIR}/tools/build-web.mjs ${PROJECT_SOURCE_DIR}/tools/late-word-breaker.mjs ${PROJECT_SOURCE_DIR}/tools/word-list.mjs ${PROJECT_SOURCE_DIR}/tools/embed-assets.mjs
          ${PROJECT_SOURCE_DIR}/package-lock.json
  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
  COMMENT "Building and embedding the page"
  VERBATIM)
add_custom_target(tv_assets DEPENDS ${TV_GEN_DIR}/asset_table.cpp)
set_source_files_properties(${TV_GEN_DIR}/assets.S PROPERTIES OBJECT_DEPENDS ${TV_GEN_DIR}/assets.bin)
set(TV_ASSET_SOURCES ${TV_GEN_DIR}/assets.S ${TV_GEN_DIR}/asset_table.cpp)
