# The calculation library's sources, named once for every build that takes
# them: the native one (heatsolver/CMakeLists.txt) and a build for the page.
# Paths are relative to heatsolver/. A new file goes into one of the lists:
# the portable one, or knowingly the native one.
#
# The portable sources include only the standard library and header-only
# libraries: Eigen, nlohmann's JSON, fast_float and fmt (with FMT_HEADER_ONLY
# defined, which VARN_HEATSOLVER_DEFINITIONS carries).
set(VARN_HEATSOLVER_SOURCES
  core/calculation.cpp
  core/conduction.cpp
  core/description_reader.cpp
  core/description_words.cpp
  core/description_writer.cpp
  core/detail.cpp
  core/diagnostics.cpp
  core/evaluation.cpp
  core/field_file.cpp
  core/grid_form.cpp
  core/line_reader.cpp
  core/materials.cpp
  core/mesh.cpp
  core/numbers.cpp
  core/plausibility.cpp
  core/rectangle_form.cpp
  core/report.cpp
  core/steady_state.cpp
  core/tokens.cpp)
# What the page cannot have: the program's command line, description files
# opened by name, and output files written beside their targets under held
# signals.
set(VARN_HEATSOLVER_NATIVE_SOURCES
  core/command_line.cpp
  core/file_source.cpp
  core/output_file.cpp)
set(VARN_HEATSOLVER_DEFINITIONS FMT_HEADER_ONLY=1)
