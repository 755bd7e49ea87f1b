# nlohmann/json, the JSON parser of the Open Trivia DB import: header-only,
# from Debian's nlohmann-json3-dev. Its headers are copied into the build
# tree and taken from there, so the web build (whose compiler must not see
# the rest of /usr/include) finds them through the same include path as the
# terminal build. The target zarn_json carries that path.
find_path(ZARN_NLOHMANN_JSON_DIR nlohmann/json.hpp
          HINTS /usr/include /usr/local/include NO_CMAKE_FIND_ROOT_PATH)
if(NOT ZARN_NLOHMANN_JSON_DIR)
  message(FATAL_ERROR "nlohmann/json.hpp is missing: install nlohmann-json3-dev "
                      "(tools/deps install build)")
endif()
set(ZARN_JSON_INCLUDE_DIR ${CMAKE_BINARY_DIR}/json-include)
file(COPY ${ZARN_NLOHMANN_JSON_DIR}/nlohmann DESTINATION ${ZARN_JSON_INCLUDE_DIR})
add_library(zarn_json INTERFACE)
target_include_directories(zarn_json SYSTEM INTERFACE ${ZARN_JSON_INCLUDE_DIR})
