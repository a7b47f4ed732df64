# Form1's window description stream, written from its stored values, the
# project's identifiers and the banner bitmap.
add_executable(make_form_description ${CMAKE_CURRENT_SOURCE_DIR}/make_form_description.cpp)
target_link_libraries(make_form_description PRIVATE tavimore_formats)
target_compile_options(make_form_description PRIVATE -Wall -Wextra)

set(TAVIMORE_BANNER_BITMAP ${CMAKE_SOURCE_DIR}/resources/banner.bmp)
add_custom_command(OUTPUT ${TAVIMORE_FORM_DESCRIPTION}
  COMMAND make_form_description ${TAVIMORE_BANNER_BITMAP} ${TAVIMORE_FORM_DESCRIPTION}
  DEPENDS make_form_description ${TAVIMORE_BANNER_BITMAP}
  COMMENT "Writing Form1's window description"
  VERBATIM)
