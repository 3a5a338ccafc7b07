# Shared build helpers: every target of ours goes through these so warnings,
# sanitizers and include roots are the same everywhere.

find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

set(CORVANE_WARNINGS -Wall -Wextra)
if(CORVANE_WERROR)
  list(APPEND CORVANE_WARNINGS -Werror)
endif()

if(CORVANE_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# Lua headers and library for the runtime chosen by CORVANE_LUA.
pkg_check_modules(LUAJIT IMPORTED_TARGET luajit)
pkg_check_modules(LUA51 IMPORTED_TARGET lua5.1)

function(corvane_apply_warnings target)
  target_compile_options(${target} PRIVATE ${CORVANE_WARNINGS})
endfunction()

# corvane_library(NAME SOURCES ... [DEPS ...] [PUBLIC_LIBS ...])
# One static library per folder; the repository root is the include root,
# so headers are included as "engine/core/GameObject.h".
function(corvane_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;LIBS" ${ARGN})
  if(NOT ARG_SOURCES)
    # A folder of headers only (templates, enumerations).
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS} ${ARG_LIBS})
    return()
  endif()
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} ${ARG_LIBS})
  corvane_apply_warnings(${name})
endfunction()

# corvane_test(NAME SOURCES ... DEPS ...): a GoogleTest executable registered with ctest.
function(corvane_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE CORVANE_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
                                              CORVANE_BINARY_DIR="${CMAKE_BINARY_DIR}")
  corvane_apply_warnings(${name})
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
endfunction()

# corvane_bench(NAME SOURCES ... DEPS ...): a Google Benchmark executable.
function(corvane_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} ${ARG_LIBS} benchmark::benchmark)
  corvane_apply_warnings(${name})
endfunction()

# corvane_lua_runtime(FLAVOUR OUT): the imported target of one Lua runtime,
# "luajit" or "lua51".
function(corvane_lua_runtime flavour out)
  if(flavour STREQUAL "luajit")
    set(${out} PkgConfig::LUAJIT PARENT_SCOPE)
  else()
    set(${out} PkgConfig::LUA51 PARENT_SCOPE)
  endif()
endfunction()

# corvane_lua_module(NAME SOURCES ... [LIBS ...])
# Native Lua modules are built twice, against LuaJIT (luamod_NAME_luajit) and
# against PUC Lua 5.1 (luamod_NAME_lua51), so their suites run on both
# runtimes. luamod_NAME is the flavour the host links (CORVANE_LUA).
function(corvane_lua_module name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  foreach(flavour luajit lua51)
    corvane_lua_runtime(${flavour} lua_target)
    add_library(luamod_${name}_${flavour} STATIC ${ARG_SOURCES})
    target_include_directories(luamod_${name}_${flavour} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(luamod_${name}_${flavour} PUBLIC ${lua_target} ${ARG_LIBS})
    set_target_properties(luamod_${name}_${flavour} PROPERTIES POSITION_INDEPENDENT_CODE ON)
    corvane_apply_warnings(luamod_${name}_${flavour})
  endforeach()
  add_library(luamod_${name} ALIAS luamod_${name}_${CORVANE_LUA})
endfunction()

# corvane_lua_module_test(MODULE SOURCES ... [LIBS ...])
# One GoogleTest executable per Lua flavour: test_luamod_MODULE_luajit and
# test_luamod_MODULE_lua51, each linking that flavour of the module.
function(corvane_lua_module_test module)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  foreach(flavour luajit lua51)
    corvane_test(test_luamod_${module}_${flavour}
      SOURCES ${ARG_SOURCES}
      DEPS luamod_${module}_${flavour}
      LIBS ${ARG_LIBS})
    target_compile_definitions(test_luamod_${module}_${flavour} PRIVATE CORVANE_LUA_FLAVOUR="${flavour}")
  endforeach()
endfunction()

# corvane_lua_pack(NAME ROOT folder FILES rel... OUT dir VARIANT v [ANDROID] [ENCIPHER] OUTPUTS var)
# Packs the scripts listed relative to ROOT into one map/data pair in OUT
# with corvane-pack (variant names as `corvane-pack pack --variant`),
# enciphered with the host's CORVANE_LUA_CIPHER_SEED when asked. The scripts
# are staged under their module paths first, so a pack holds only what is
# listed; the pair is rebuilt when one of them changes. The two files are
# appended to the list `var`.
function(corvane_lua_pack)
  cmake_parse_arguments(ARG "ANDROID;ENCIPHER" "NAME;ROOT;OUT;VARIANT;OUTPUTS" "FILES" ${ARGN})
  if(ARG_VARIANT STREQUAL "full")
    set(prefix "")
    if(ARG_ANDROID)
      set(prefix "android")
    endif()
  elseif(ARG_VARIANT STREQUAL "overlay")
    set(prefix "update_")
  else()
    set(prefix "${ARG_VARIANT}_")
  endif()
  set(map ${ARG_OUT}/${prefix}luamap.bytes)
  set(data ${ARG_OUT}/${prefix}kadata.bytes)
  set(stage ${CMAKE_CURRENT_BINARY_DIR}/lua-stage/${ARG_NAME})
  set(commands COMMAND ${CMAKE_COMMAND} -E rm -rf ${stage})
  set(inputs "")
  foreach(rel IN LISTS ARG_FILES)
    get_filename_component(dir ${stage}/${rel} DIRECTORY)
    list(APPEND commands COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
                         COMMAND ${CMAKE_COMMAND} -E copy ${ARG_ROOT}/${rel} ${stage}/${rel})
    list(APPEND inputs ${ARG_ROOT}/${rel})
  endforeach()
  set(options --variant ${ARG_VARIANT} --seed ${CORVANE_LUA_CIPHER_SEED} --quiet)
  if(ARG_ANDROID)
    list(APPEND options --android)
  endif()
  if(ARG_ENCIPHER)
    list(APPEND options --encipher)
  endif()
  add_custom_command(OUTPUT ${map} ${data}
    ${commands}
    COMMAND corvane-pack pack ${stage} --out ${ARG_OUT} ${options}
    DEPENDS ${inputs} corvane-pack
    COMMENT "Packing Lua scripts: ${ARG_NAME}"
    VERBATIM)
  set(${ARG_OUTPUTS} ${${ARG_OUTPUTS}} ${map} ${data} PARENT_SCOPE)
endfunction()
