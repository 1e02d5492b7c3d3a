# The program's pictures (resources/bitmaps/*.png), the run-time images of its pages
# (resources/*.gif) and the manuals (resources/manuals) go next to the program, as the dialog
# resources do.
file(GLOB VELMORA_BITMAP_FILES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/resources/bitmaps/*.png)
file(GLOB VELMORA_PAGE_IMAGES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/resources/*.gif)
file(GLOB VELMORA_MANUALS CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/resources/manuals/*.html)
set(VELMORA_BITMAPS_STAMP ${CMAKE_CURRENT_BINARY_DIR}/bitmaps.stamp)
add_custom_command(
  OUTPUT ${VELMORA_BITMAPS_STAMP}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${VELMORA_RUN_DIR}/resources/bitmaps
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${VELMORA_BITMAP_FILES}
          ${VELMORA_RUN_DIR}/resources/bitmaps
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${VELMORA_PAGE_IMAGES} ${VELMORA_RUN_DIR}/resources
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${VELMORA_MANUALS} ${VELMORA_RUN_DIR}
  COMMAND ${CMAKE_COMMAND} -E touch ${VELMORA_BITMAPS_STAMP}
  DEPENDS ${VELMORA_BITMAP_FILES} ${VELMORA_PAGE_IMAGES} ${VELMORA_MANUALS}
  COMMENT "Copying the program's pictures and manuals")
add_custom_target(velmora_bitmaps ALL DEPENDS ${VELMORA_BITMAPS_STAMP})
