# Files built into a program: embed_file(TARGET FILE NAMESPACE NAME) compiles the bytes of FILE
# into TARGET as `extern const std::string_view NAMESPACE::NAME`, from a source file generated
# at build time (and again whenever FILE changes), so the program needs no file beside it.
#
# Run as a script (cmake -DINPUT=... -DOUTPUT=... -DNAMESPACE=... -DNAME=... -P this file), it
# writes that source file.

if(CMAKE_SCRIPT_MODE_FILE)
  file(READ "${INPUT}" hex HEX)
  string(LENGTH "${hex}" digits)
  math(EXPR size "${digits} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1, " bytes "${hex}")
  # Sixteen bytes a line.
  string(REPEAT "0x[0-9a-f][0-9a-f], " 16 line)
  string(REGEX REPLACE "(${line})" "\\1\n    " bytes "${bytes}")
  string(REGEX REPLACE " +(\n|$)" "\\1" bytes "${bytes}")
  get_filename_component(source_name "${INPUT}" NAME)
  file(WRITE "${OUTPUT}.part"
       "// Generated at build time from ${source_name}: the file's ${size} bytes.\n"
       "#include <string_view>\n\n"
       "namespace ${NAMESPACE} {\n\n"
       "namespace {\n"
       "const unsigned char kBytes[] = {\n    ${bytes}\n};\n"
       "}  // namespace\n\n"
       "extern const std::string_view ${NAME};\n"
       "const std::string_view ${NAME}(reinterpret_cast<const char*>(kBytes), sizeof kBytes);\n\n"
       "}  // namespace ${NAMESPACE}\n")
  file(RENAME "${OUTPUT}.part" "${OUTPUT}")
  return()
endif()

set(EMBED_FILE_SCRIPT ${CMAKE_CURRENT_LIST_FILE})

function(embed_file target input namespace name)
  get_filename_component(input "${input}" ABSOLUTE)
  set(output "${CMAKE_CURRENT_BINARY_DIR}/embedded_${name}.cpp")
  add_custom_command(
    OUTPUT "${output}"
    COMMAND ${CMAKE_COMMAND} -DINPUT=${input} -DOUTPUT=${output} -DNAMESPACE=${namespace}
            -DNAME=${name} -P ${EMBED_FILE_SCRIPT}
    DEPENDS "${input}" ${EMBED_FILE_SCRIPT}
    COMMENT "Building ${name} from ${input}"
    VERBATIM)
  target_sources(${target} PRIVATE "${output}")
endfunction()
