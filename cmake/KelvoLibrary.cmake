# kelvo_folder_library(<name>): the static library of one engine folder, made of
# every .cpp in it. Headers are included by their path from the source root
# ("engine/interp/tokenizer.h").
set(KELVO_ENGINE_LIBS "" CACHE INTERNAL "")

function(kelvo_folder_library name)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    set(sources ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  set(KELVO_ENGINE_LIBS ${KELVO_ENGINE_LIBS} ${name} CACHE INTERNAL "")
endfunction()
