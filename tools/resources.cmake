# The resource section object linked into Tavimore.exe: version record and icon group.
add_executable(make_resources make_resources.cpp)
target_link_libraries(make_resources PRIVATE tavimore_formats)
target_compile_options(make_resources PRIVATE -Wall -Wextra)
file(GLOB tavimore_icon_art CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/resources/icons/*.txt)
add_custom_command(OUTPUT ${TAVIMORE_RESOURCE_OBJECT}
  COMMAND make_resources ${CMAKE_SOURCE_DIR}/resources/icons ${TAVIMORE_RESOURCE_OBJECT}
  DEPENDS make_resources ${tavimore_icon_art}
  COMMENT "Writing the resource section object")
