# ov_embed(<target> <symbol> <file>)
#
# Compiles <file> into <target> as read-only bytes reachable through
#   extern "C" const char <symbol>[];      // the bytes, followed by one NUL
#   extern "C" const char <symbol>_end[];  // one past the last byte of the file
# The assembler's .incbin copies the file at build time; editing the file
# rebuilds the object.
function(ov_embed target symbol file)
  get_filename_component(path "${file}" ABSOLUTE)
  set(asm "${CMAKE_CURRENT_BINARY_DIR}/embed_${symbol}.S")
  file(WRITE "${asm}.in"
    "    .section .rodata\n"
    "    .balign 16\n"
    "    .global ${symbol}\n"
    "    .global ${symbol}_end\n"
    "${symbol}:\n"
    "    .incbin \"${path}\"\n"
    "${symbol}_end:\n"
    "    .byte 0\n"
    "    .section .note.GNU-stack,\"\",@progbits\n")
  configure_file("${asm}.in" "${asm}" COPYONLY)
  set_source_files_properties("${asm}" PROPERTIES OBJECT_DEPENDS "${path}")
  target_sources(${target} PRIVATE "${asm}")
endfunction()
