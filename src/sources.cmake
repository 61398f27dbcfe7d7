# The sources of the program and its core, named once for both builds: the
# native one (src/CMakeLists.txt) and the web page (platform/web/). A new
# file goes into one of these lists, and so into both builds or, through the
# native-only lists, knowingly into one. Paths are relative to src/.

# The platform core, in both builds.
set(VARN_CORE_SOURCES
  platform/hub/platform.cpp
  platform/io/console.cpp
  platform/io/edit_list.cpp
  platform/io/file_output.cpp
  platform/io/formatted_input.cpp
  platform/io/formatted_output.cpp
  platform/io/input_file.cpp
  platform/io/line_editor.cpp
  platform/process/memory_exhaustion.cpp
  platform/process/program_location.cpp
  platform/process/standard_streams.cpp
  platform/recording/snapshot_writer.cpp
  platform/recording/trace.cpp
  platform/screen/screen.cpp
  platform/screen/screen_text.cpp
  platform/screen/vga_screen.cpp)
# The core's parts the page cannot have: PNG files (through the PNG module),
# the shortest text of reals (floating-point to_chars) and the module loader
# (dlopen) with the host table it hands the modules. web/not_in_page.cpp
# stands in for what the rest of the core refers to.
set(VARN_CORE_NATIVE_SOURCES
  platform/hub/module_host.cpp
  platform/hub/module_loader.cpp
  platform/hub/presenter_module.cpp
  platform/io/shortest_real.cpp
  platform/recording/picture_folder.cpp
  platform/recording/png_file.cpp)
# The PNG module, varnplot-png.so: the encoder on libpng and zlib, which a
# run loads only when it writes a picture.
set(VARN_PNG_MODULE_SOURCES
  platform/recording/palette_png_encoder.cpp
  platform/recording/png_module_entry.cpp)

# The program's shared state and its phases, one library each natively.
set(VARN_STATE_SOURCES state/shared_state.cpp)
set(VARN_FIELDFILE_SOURCES fieldfile/field_file.cpp)
set(VARN_TEXTSCREENS_SOURCES
  textscreens/problem_type_dialogue.cpp
  textscreens/title_banner.cpp
  textscreens/title_screen.cpp)
set(VARN_PLOT_SOURCES
  plot/construction_outline.cpp
  plot/isotherms.cpp
  plot/legend.cpp
  plot/plot_description.cpp
  plot/plot_setup.cpp)
# The phase sequence, in both builds.
set(VARN_SEQUENCE_SOURCES driver/run_program.cpp)

# The native program's own: the field dump, options, the work folder and the
# guard of the field file; main.cpp is the native entry point.
set(VARN_FIELDFILE_NATIVE_SOURCES fieldfile/field_dump.cpp)
set(VARN_DRIVER_NATIVE_SOURCES
  driver/desktop_start.cpp
  driver/field_file_advice.cpp
  driver/options.cpp
  driver/output_guard.cpp
  driver/work_folder.cpp)
