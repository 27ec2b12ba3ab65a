# Precompiled headers: the standard library, nlohmann/json, spdlog and the Qt classes nearly
# every unit includes are parsed once per target instead of once per unit. Only headers from
# outside the tree belong here, so that editing one of ours never rebuilds a precompiled header.
# Configure with -DCMAKE_DISABLE_PRECOMPILE_HEADERS=ON to check that every unit still
# includes what it uses.
set(QUELVAR_PCH_BASE
  <algorithm> <array> <atomic> <chrono> <cstddef> <cstdint> <cstdlib> <filesystem> <functional>
  <map> <memory> <mutex> <optional> <set> <stdexcept> <string> <string_view> <system_error>
  <thread> <tuple> <utility> <vector>
  <nlohmann/json.hpp> <spdlog/spdlog.h>
  <QString>)
set(QUELVAR_PCH_WIDGETS <QApplication> <QLabel> <QPointer> <QPushButton> <QTimer> <QWidget>)
set(QUELVAR_PCH_TESTS <gtest/gtest.h> <gmock/gmock.h>)

# quelvar_precompile(target [WIDGETS] [TESTS] [REUSE_FROM other])
# REUSE_FROM takes another target's header as it is (same list, same compile options): one
# header for the layers below the widgets and one for the two widget layers, not one a layer.
function(quelvar_precompile target)
  cmake_parse_arguments(_pch "WIDGETS;TESTS" "REUSE_FROM" "" ${ARGN})
  if(_pch_REUSE_FROM)
    target_precompile_headers(${target} REUSE_FROM ${_pch_REUSE_FROM})
    return()
  endif()
  set(_headers ${QUELVAR_PCH_BASE})
  if(_pch_WIDGETS)
    list(APPEND _headers ${QUELVAR_PCH_WIDGETS})
  endif()
  if(_pch_TESTS)
    list(APPEND _headers ${QUELVAR_PCH_TESTS})
  endif()
  target_precompile_headers(${target} PRIVATE ${_headers})
endfunction()
