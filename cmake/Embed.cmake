# Turns files into a static library of byte arrays: pagivox::embedded::Find("name") answers the
# bytes of resources/name. Keeps resources available to code that must not link Qt.
function(pagivox_embed_files target)
  set(gen_dir ${CMAKE_CURRENT_BINARY_DIR}/embedded)
  file(MAKE_DIRECTORY ${gen_dir})
  set(sources)
  set(table "")
  set(index 0)
  foreach(file IN LISTS ARGN)
    get_filename_component(name ${file} NAME)
    set(out ${gen_dir}/res_${index}.cpp)
    add_custom_command(OUTPUT ${out}
      COMMAND ${CMAKE_COMMAND} -DIN=${file} -DOUT=${out} -DSYM=res_${index} -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/EmbedOne.cmake
      DEPENDS ${file} ${CMAKE_CURRENT_SOURCE_DIR}/cmake/EmbedOne.cmake VERBATIM)
    list(APPEND sources ${out})
    string(APPEND decls "extern const unsigned char res_${index}[]; extern const std::size_t res_${index}_size;\n")
    string(APPEND table "    {\"${name}\", res_${index}, res_${index}_size},\n")
    math(EXPR index "${index} + 1")
  endforeach()
  file(WRITE ${gen_dir}/table.cpp.in
"#include \"resources/embedded.h\"\n#include <cstring>\nnamespace pagivox::embedded {\n${decls}\nnamespace {\nstruct Entry { const char* name; const unsigned char* data; std::size_t size; };\nconst Entry entries[] = {\n${table}    {nullptr, nullptr, 0}};\n}\nstd::string_view Find(std::string_view name) {\n  for (const Entry* e = entries; e->name; ++e)\n    if (name == e->name) return {reinterpret_cast<const char*>(e->data), e->size};\n  return {};\n}\n}\n")
  configure_file(${gen_dir}/table.cpp.in ${gen_dir}/table.cpp COPYONLY)
  add_library(${target} STATIC ${sources} ${gen_dir}/table.cpp)
endfunction()
