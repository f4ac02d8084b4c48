# tv_embed_script(<function> <file.js> <out-var>): the text of a script the
# program hands to the web view, kept as a .js file where readers and node
# tests see it, built into a function `const char* <function>()` in the tv
# namespace. A change of the file re-runs the configuration.
set(TV_EMBED_SCRIPT_TEMPLATE ${CMAKE_CURRENT_LIST_DIR}/embedded_script.cpp.in)
function(tv_embed_script name file out)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${file})
  file(READ ${file} TV_SCRIPT_TEXT)
  string(FIND "${TV_SCRIPT_TEXT}" ")tvjs\"" closing)
  if(NOT closing EQUAL -1)
    message(FATAL_ERROR "${file} holds the text that ends the embedded string: )tvjs\"")
  endif()
  set(TV_SCRIPT_NAME ${name})
  file(RELATIVE_PATH TV_SCRIPT_FILE ${PROJECT_SOURCE_DIR} ${file})
  set(generated ${CMAKE_BINARY_DIR}/gen/${name}.cpp)
  configure_file(${TV_EMBED_SCRIPT_TEMPLATE} ${generated} @ONLY)
  set(${out} ${generated} PARENT_SCOPE)
endfunction()
