# The VGA 8x16 and BIOS 8x8 fonts, read from console-data at build time and compiled in.
set(FROZE_FONT_DIR /usr/share/consolefonts CACHE PATH "Folder of console-data's PSF fonts")
set(FROZE_FONT_SOURCE ${CMAKE_BINARY_DIR}/generated/fonts_data.cpp)

function(froze_font_bytes file height out_var)
  set(psf ${CMAKE_BINARY_DIR}/generated/${file}.psf)
  execute_process(COMMAND gzip -dc ${FROZE_FONT_DIR}/${file}.psf.gz
                  OUTPUT_FILE ${psf} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "Cannot read ${FROZE_FONT_DIR}/${file}.psf.gz: install the Debian package console-data")
  endif()
  file(READ ${psf} hex HEX)
  string(SUBSTRING "${hex}" 0 4 magic)
  if(NOT magic STREQUAL "3604")
    message(FATAL_ERROR "${file}.psf.gz is not a PSF version 1 font")
  endif()
  string(SUBSTRING "${hex}" 6 2 size_hex)
  math(EXPR size "0x${size_hex}")
  if(NOT size EQUAL height)
    message(FATAL_ERROR "${file}.psf.gz has ${size}-pixel glyphs, expected ${height}")
  endif()
  math(EXPR glyph_chars "256 * ${height} * 2")
  string(SUBSTRING "${hex}" 8 ${glyph_chars} glyphs)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${glyphs}")
  set(${out_var} "${bytes}" PARENT_SCOPE)
endfunction()

file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/generated)
froze_font_bytes(default8x16 16 FROZE_FONT_16)
froze_font_bytes(alt-8x8 8 FROZE_FONT_8)
file(WRITE ${FROZE_FONT_SOURCE}.new
"#include \"machine/fonts.h\"\n\nnamespace froze {\n\n"
"namespace {\nconst std::uint8_t glyphs16[256 * 16] = {${FROZE_FONT_16}};\n"
"const std::uint8_t glyphs8[256 * 8] = {${FROZE_FONT_8}};\n}  // namespace\n\n"
"const Font& vgaFont8x16() {\n    static const Font font{16, glyphs16};\n    return font;\n}\n\n"
"const Font& biosFont8x8() {\n    static const Font font{8, glyphs8};\n    return font;\n}\n\n"
"}  // namespace froze\n")
configure_file(${FROZE_FONT_SOURCE}.new ${FROZE_FONT_SOURCE} COPYONLY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${FROZE_FONT_DIR}/default8x16.psf.gz ${FROZE_FONT_DIR}/alt-8x8.psf.gz)
