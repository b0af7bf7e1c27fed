# Builds the page with Vite and embeds its output, Brotli-compressed, in the program.
set(PAGE_DIST ${CMAKE_BINARY_DIR}/page-dist)
set(EMBEDDED_ASSETS_CPP ${CMAKE_BINARY_DIR}/generated/embedded_assets.cpp)
file(GLOB_RECURSE PAGE_INPUTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/page/*.ts ${CMAKE_SOURCE_DIR}/page/*.tsx
     ${CMAKE_SOURCE_DIR}/page/*.css ${CMAKE_SOURCE_DIR}/page/*.html ${CMAKE_SOURCE_DIR}/page/*.svg)
list(FILTER PAGE_INPUTS EXCLUDE REGEX "\\.test\\.tsx?$")

add_executable(embed_assets tools/embed_assets/embed_assets.cpp)
target_link_libraries(embed_assets PRIVATE PkgConfig::BROTLI)

add_custom_command(
  OUTPUT ${PAGE_DIST}/index.html
  COMMAND ${CMAKE_COMMAND} -E env PAGE_OUT_DIR=${PAGE_DIST} BRIX_URL=${BRIX_URL_TRIMMED} BRIX_CLIENT_ID=${BRIX_CLIENT_ID}
          BRIX_ISSUER=${BRIX_ISSUER} BRIX_SHORT_LINK_BASE=${BRIX_SHORT_LINK_BASE} CHRONODECK_CHANNEL=${CHRONODECK_CHANNEL}
          CHRONODECK_RELEASE=$<IF:$<BOOL:${CHRONODECK_RELEASE}>,1,0> npx --no-install vite build --logLevel warn
  WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
  # The version comes from CMakeLists.txt through tools/project_version.mjs.
  DEPENDS ${PAGE_INPUTS} ${CMAKE_SOURCE_DIR}/vite.config.ts ${CMAKE_SOURCE_DIR}/package.json
          ${CMAKE_SOURCE_DIR}/tools/project_version.mjs ${CMAKE_SOURCE_DIR}/CMakeLists.txt
  COMMENT "Building the page")

add_custom_command(
  OUTPUT ${EMBEDDED_ASSETS_CPP}
  COMMAND embed_assets ${PAGE_DIST} ${EMBEDDED_ASSETS_CPP}
  DEPENDS embed_assets ${PAGE_DIST}/index.html
  COMMENT "Embedding the page assets")
