# The resource catalogue is generated from the resource folders at build time; the game finds
# it first among its resource roots.
set(KEL_GENERATED_RESOURCES ${CMAKE_BINARY_DIR}/generated-resources)
add_executable(kel-resource-index ${PROJECT_SOURCE_DIR}/tools/resource-index/main.cpp)
target_link_libraries(kel-resource-index PRIVATE platform)
file(GLOB_RECURSE KEL_RESOURCE_FILES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/resources/*)
add_custom_command(
  OUTPUT ${KEL_GENERATED_RESOURCES}/Configs/ResourceFiles.json
  COMMAND kel-resource-index ${PROJECT_SOURCE_DIR}/resources ${KEL_GENERATED_RESOURCES}
  DEPENDS kel-resource-index ${KEL_RESOURCE_FILES}
  COMMENT "Indexing resources")
add_custom_target(resource_index ALL DEPENDS ${KEL_GENERATED_RESOURCES}/Configs/ResourceFiles.json)
